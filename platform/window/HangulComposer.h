// The two-set (dubeolsik) Hangul automaton of the on-screen keyboard: compatibility jamo in (the
// letters on the keys, U+3131..U+3163), syllables out. It holds one syllable being composed; a
// jamo that cannot join it finishes it. A vowel after a final takes that final (or the second
// consonant of a double final) as its own initial. Backspace takes the last jamo typed off the
// syllable being composed.
#pragma once

#include <string>
#include <vector>

class HangulComposer {
public:
    struct Output {
        std::u16string finished; // text completed by this step (it replaces what was composed)
        char16_t composing = 0;  // the syllable or lone jamo now being composed; 0 for none
    };

    static bool IsConsonant(char16_t ch);
    static bool IsVowel(char16_t ch);

    // Feeds one jamo key (IsConsonant or IsVowel; anything else finishes the composition and is
    // not taken).
    Output Feed(char16_t jamo);
    // Takes the last jamo off the composition. False when nothing is being composed (the key
    // then belongs to the field).
    bool Backspace(Output* out);
    // Ends the composition: the character it held (0 when none).
    char16_t Finish();
    char16_t Composing() const;
    void Reset();

private:
    struct State {
        char16_t initial = 0;
        char16_t medial = 0;
        char16_t final = 0;
    };
    // One jamo onto a state: the character finished (0 when none) and the new state.
    static char16_t Step(State& state, char16_t jamo);
    static char16_t CharOf(const State& state);

    State m_state;
    std::vector<char16_t> m_keys; // the jamo typed into the composition, in order
};
