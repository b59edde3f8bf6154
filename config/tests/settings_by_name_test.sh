#!/bin/sh
# Settings are read and written by name (config/SettingTable.h). The store itself takes no bare
# number (that would not compile); this catches the ways a bare number can still come back: a
# number turned into an identifier, a wrapper fed a number, an index into the store's values.
# Only the table and the store's own tests (which check settings files written by hand, setting n
# at byte 4 + 4n) address settings by number; the skinned controls' GetValue/SetValue are their
# own (a gauge's value), not settings.
#   settings_by_name_test.sh SOURCE_DIR
src=${1:?source folder}
cd "$src" || exit 2
sources() {
    find . -path ./build -prune -o -path './.*' -prune -o -path ./config/tests -prune -o \
         \( -name '*.cpp' -o -name '*.h' \) -type f ! -name 'SettingTable.*' -print "$@"
}
found=$(sources | xargs grep -nE \
          -e 'SettingId *[{(] *-?[0-9]' \
          -e 'static_cast<SettingId>\( *-?[0-9]' \
          -e '\b(Setting|GetSetting|StoredSetting|Stored)\( *-?[0-9]' \
          -e 'm_settings\[ *[0-9]')
calls=$(sources | grep -v '^./skinui/' | xargs grep -nE '\b(GetValue|SetValue)\( *-?[0-9]')
if [ -n "$found$calls" ]; then
    echo "settings used by bare number (name them from config/SettingTable.h):"
    printf '%s\n%s\n' "$found" "$calls" | grep -v '^$'
    exit 1
fi
echo "every setting is used by name"
