// The view's side of the point dialogs: opening the recent destinations and the safe-driving
// points with the selection the view remembers between openings, checking the chosen point, and
// carrying out a change of the storage location that the save-location page made.
#pragma once

#include "app/points/SafeDrivingDlg.h"
#include "app/points/SelectedPoint.h"

class CWnd;
class NaviRcBuilder;

// Runs the recent destinations when the list holds any (0 otherwise, nothing shown). Returns the
// dialog's result; for 1 (show) and 2 (route now) chosen holds the point. A chosen row that is
// no longer in the list gives the notice "최근목적지의 정보를 검색할 수 없습니다." and 3. The
// remembered selection is kept for the next opening, and reset after 3 and 4.
int RunRecentDestinations(CWnd* parent, NaviRcBuilder* builder, bool directRoute, CSelectedPoint& remembered,
                          CSelectedPoint& chosen);

// Runs the safe-driving points when either list holds any (0 otherwise). As above (a chosen row
// that is gone gives "안전운행구간에 대한 정보를 확인할 수 없습니다." and 3); restored is
// set when a switched-off point was restored (the guidance takes the list again).
int RunSafeDrivingPoints(CWnd* parent, NaviRcBuilder* builder, bool directRoute,
                         CSafePointSelection& remembered, CSafePointSelection& chosen, bool& restored);

// When setting 64 differs from oldValue: moves the saved data (the settings file naming the new
// folder is written last) and points the registered-point store at the new folder. How the switch
// ended is said in one notice, the true one: why it did not move (string 61212 when the storage
// failed on the way, else the cause: two folders that are one, a name the device cannot hold),
// with the old location back in force and false; or, done, doneText (none: nothing) with what it
// met beneath it (files kept beside others of their name, files left behind).
bool ApplyStorageLocationChange(int oldValue, const CString& doneText = CString());
