// Where the user's saved data lives: one storage folder, in the handheld's memory ("PDA") or on
// the card ("저장장치"), chosen by setting 64 (0 memory, else card). These functions make a
// missing storage folder, move everything when the user switches the location, and at start-up
// move the data an older folder layout left behind into the current items.
//
// A move never replaces a file of the user's: a file that meets one of its name in the folder it
// moves to keeps both (the same bytes are kept once, an empty file gives way; else the file in use,
// the one moved, keeps the name and the one it met is kept beside it as "NAME(2).EXT", and said).
// Only the entries directly in the two folders are moved (a folder among them whole), each under
// the name the disk holds, byte for byte, whatever its encoding; two folders that are one (under
// two names: a link, a bind mount, a card named after the memory's folder) or of which one lies
// inside the other are never moved between, and a switch where an entry's name is none the
// device's names may hold (a control character, a wildcard) moves nothing and names it. A switch of the
// location is whole or undone at every point it can stop: its steps are planned and written once as a record
// in the old folder ("StorageChange.txt") before the first, the settings file that names the new
// folder is written only once every file is there and flushed, and a switch cut short (the program
// killed, the power gone) is finished or undone at the next start, as the settings in force say. A
// record is input like any file: one that is cut or names anything but an entry of the two folders
// is kept aside ("StorageChange.txt.bad") and said, and the files of the folder not in force join
// the one in force.
#pragma once

#include "platform/base/CString.h"

#include <string>
#include <vector>

class CNaviConfig;

// What a move or a switch of the location did, for the caller to say.
struct StorageChangeReport {
    enum class Outcome {
        kNone,    // nothing was pending or to be moved
        kDone,    // the files are in the new folder and the settings in force name it
        kUndone,  // the files are back where they were and the settings in force name the old folder
        kStopped, // stopped half-way and not undone now: the next start finishes or undoes it
        kRefused, // nothing moved: see refusal
    };
    // Why nothing moved (kRefused).
    enum class Refusal {
        kFolders,    // the two folders are one, or one lies inside the other
        kName,       // an entry's name holds what the device's names may not (failedPath)
        kNoFreeName, // an entry that must give way has no free NAME(n) beside it (failedPath)
    };
    Outcome outcome = Outcome::kNone;
    Refusal refusal = Refusal::kFolders;
    // What stopped a step: the device path and why, in words (empty when nothing did).
    CString failedPath;
    std::string reason;
    // kRefused for kFolders: the folder moved to (failedPath is the one moved from).
    CString otherPath;
    // Entries the start's move of the older layout left where they were: their names hold what the
    // device's names may not (device paths).
    std::vector<CString> leftInPlace;
    // A record that could not be read as one this program writes, and where it was kept (empty
    // when it could not be moved aside).
    CString damagedRecord;
    CString keptRecord;
    // Files that met one of their name: the name both had and the name the one that gave way has
    // now, beside it (device paths).
    struct KeptAside {
        CString name;
        CString aside;
    };
    std::vector<KeptAside> keptAside;
    // A switch that took effect (the settings name the new folder) but left files it could not move
    // yet in the old one (failedPath says which): the next start moves them.
    bool leftBehind = false;
};

// The name an entry that gives way to another of its name takes beside it: "NAME(n).EXT" for
// number n from 2 on, cut to the length a name of its kind may have (a point folder's file keeps a
// name the point store opens as a folder). The caller takes the first one that is free.
std::u16string AsideName(const std::u16string& name, int number);
// Makes the storage folder (which -1 the one in use, 0 memory, 1 card) when it is missing; true
// when it exists afterwards.
bool EnsureStorageFolder(int which);
// True when the storage folder in use does not exist.
bool StorageFolderMissing();
// Moves every entry of `from` matching pattern (such as "\*") into `to`, keeping both of two
// same-named files (see above), then removes `from`. Two folders that are one, or one inside the
// other: false, nothing moved. Nothing found: true and `from` stays. A failed move stops at once with false;
// what was moved stays moved. report, when given, receives the files kept aside and what stopped it.
bool MoveFolderContents(const CString& from, const CString& to, const CString& pattern,
                        StorageChangeReport* report = nullptr);
// Moves the saved data from the location that setting 64 had (oldValue) to the one it has now,
// then writes the settings file in the new folder, which makes the switch take effect. When a step
// fails, what was moved goes back and setting 64 returns to oldValue (in memory and in force):
// false, with what stopped it in report. A switch an earlier run left unfinished is finished or
// undone first; when that cannot be done the new one is not started (false).
bool ChangeStorageLocation(int oldValue, StorageChangeReport* report = nullptr);
// At start, after the settings are read: a switch that a stopped run left unfinished (its record
// in either storage folder) is finished when the settings in force name its new folder, else
// undone. True when nothing is left unfinished afterwards.
bool FinishStorageChange(StorageChangeReport* report = nullptr);
// Moves the older layout's files ("old..." items) onto the current items where they are missing,
// and the old saved-route folder's contents into the storage folder (an entry whose name the
// device's names may not hold stays, and report says it). When both old point files exist the
// first one ("old등록지점") is taken and the other stays where it is. A move cut short is carried
// on at the next start (OlderLayoutMoveCutShort). True.
bool MoveSavedDataFolders(StorageChangeReport* report = nullptr);
// True when a start's move of the older layout's files into the storage folder may not have
// finished: its mark is there, or the storage folder is there and empty.
bool OlderLayoutMoveCutShort();
// What the user is told of a switch: each file kept beside another, files left behind and, with
// atStart, how a switch that a stopped run left unfinished ended. One line each.
std::vector<CString> StorageChangeNotes(const StorageChangeReport& report, bool atStart);
