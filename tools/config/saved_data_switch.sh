# Sourced by the storage tests: the headless script that switches the storage on the program's
# saved-data screen ("사용자정보" > "저장정보관리", the launcher "메뉴" (21, 299), "메뉴전환"
# (172, 221), the page (65, 132), its entry (179, 126)): the tab "저장위치" (175, 300), a place
# (PDA (30, 88), 저장장치 (30, 114)) and "Apply" (120, 268), which moves the data there. The boxes
# that follow are answered as given, one answer a box in turn (the move's notice when it says one,
# then, when the data moved, the question whether to go on with the settings); without answers,
# "no" to that question alone.
#   saved_data_switch_script Y [ANSWER]... > FILE
# saved_data_screen prints the part that opens the screen, on its first tab: the saved routes.
saved_data_screen() {
  printf 'wait 500\ntap 144 249\nwait 200\ntap 21 299\nwait 200\ntap 172 221\nwait 200\ntap 65 132\n'
  printf 'wait 200\ntap 179 126\nwait 500\n'
}
saved_data_switch_script() {
  y=$1
  shift
  [ $# -gt 0 ] || set -- no
  saved_data_screen
  printf 'tap 175 300\nwait 100\ntap 30 %s\nwait 100\n' "$y"
  for answer in "$@"; do printf 'answer %s\n' "$answer"; done
  printf 'tap 120 268\nwait 500\nsnapshot switched\nquit\n'
}
