// The main view's answers to its small dialog windows (dialogs/ViewDialogs.h): the main screen
// whose builder and menu mode they take, the volume chosen told to the main screen, and the main
// screen brought back after the program information.
#include "app/view/CMainView.h"

NaviMainScreen* CMainView::DialogsScreen() {
    return m_mainScreen;
}

void CMainView::SendDialogsCommand(int id, int param1) {
    SendMain(id, param1);
}

void CMainView::RestoreDialogsScreen() {
    RestoreMainScreen();
}

void CMainView::ToggleMute() {
    m_dialogs.ToggleMute();
    if (m_mapWnd.m_hWnd) m_mapWnd.QuickRepaint();
}
