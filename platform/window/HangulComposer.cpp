#include "platform/window/HangulComposer.h"

#include <string_view>

namespace {

// The consonants in the order of the syllable block's initials, and the finals after "none".
constexpr std::u16string_view kInitials = u"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ";
constexpr std::u16string_view kFinals = u"ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ";
// The vowels run from ㅏ to ㅣ in the order of the block's medials.
constexpr char16_t kFirstVowel = u'ㅏ';
constexpr char16_t kLastVowel = u'ㅣ';
constexpr char16_t kFirstSyllable = 0xAC00;

struct Pair {
    char16_t first;
    char16_t second;
    char16_t joined;
};
constexpr Pair kVowelPairs[] = {{u'ㅗ', u'ㅏ', u'ㅘ'}, {u'ㅗ', u'ㅐ', u'ㅙ'}, {u'ㅗ', u'ㅣ', u'ㅚ'},
                                {u'ㅜ', u'ㅓ', u'ㅝ'}, {u'ㅜ', u'ㅔ', u'ㅞ'}, {u'ㅜ', u'ㅣ', u'ㅟ'},
                                {u'ㅡ', u'ㅣ', u'ㅢ'}};
constexpr Pair kFinalPairs[] = {{u'ㄱ', u'ㅅ', u'ㄳ'}, {u'ㄴ', u'ㅈ', u'ㄵ'}, {u'ㄴ', u'ㅎ', u'ㄶ'},
                                {u'ㄹ', u'ㄱ', u'ㄺ'}, {u'ㄹ', u'ㅁ', u'ㄻ'}, {u'ㄹ', u'ㅂ', u'ㄼ'},
                                {u'ㄹ', u'ㅅ', u'ㄽ'}, {u'ㄹ', u'ㅌ', u'ㄾ'}, {u'ㄹ', u'ㅍ', u'ㄿ'},
                                {u'ㄹ', u'ㅎ', u'ㅀ'}, {u'ㅂ', u'ㅅ', u'ㅄ'}};

template <std::size_t N> char16_t Joined(const Pair (&pairs)[N], char16_t a, char16_t b) {
    for (const Pair& p : pairs)
        if (p.first == a && p.second == b) return p.joined;
    return 0;
}

template <std::size_t N> const Pair* SplitOf(const Pair (&pairs)[N], char16_t joined) {
    for (const Pair& p : pairs)
        if (p.joined == joined) return &p;
    return nullptr;
}

} // namespace

bool HangulComposer::IsConsonant(char16_t ch) {
    return kInitials.find(ch) != std::u16string_view::npos;
}

bool HangulComposer::IsVowel(char16_t ch) {
    return ch >= kFirstVowel && ch <= kLastVowel;
}

char16_t HangulComposer::CharOf(const State& s) {
    if (s.initial && s.medial) {
        const auto initial = static_cast<int>(kInitials.find(s.initial));
        const int medial = s.medial - kFirstVowel;
        const int final = s.final ? static_cast<int>(kFinals.find(s.final)) + 1 : 0;
        return static_cast<char16_t>(kFirstSyllable + (initial * 21 + medial) * 28 + final);
    }
    return s.initial ? s.initial : s.medial;
}

char16_t HangulComposer::Step(State& s, char16_t jamo) {
    const char16_t before = CharOf(s);
    if (IsConsonant(jamo)) {
        if (!s.initial && !s.medial) {
            s.initial = jamo;
            return 0;
        }
        if (s.initial && s.medial && !s.final && kFinals.find(jamo) != std::u16string_view::npos) {
            s.final = jamo;
            return 0;
        }
        if (s.final) {
            if (const char16_t joined = Joined(kFinalPairs, s.final, jamo)) {
                s.final = joined;
                return 0;
            }
        }
        // A lone jamo, a syllable without room for this consonant: finished; the consonant starts
        // the next one.
        s = State{jamo, 0, 0};
        return before;
    }
    // A vowel.
    if (!s.medial) { // nothing yet, or an initial alone
        s.medial = jamo;
        return 0;
    }
    if (s.medial && !s.final) {
        if (const char16_t joined = Joined(kVowelPairs, s.medial, jamo)) {
            s.medial = joined;
            return 0;
        }
        s = State{0, jamo, 0};
        return before;
    }
    // The final moves to the next syllable; of a double final only its second consonant moves.
    char16_t moved = s.final;
    if (const Pair* split = SplitOf(kFinalPairs, s.final)) {
        s.final = split->first;
        moved = split->second;
    } else {
        s.final = 0;
    }
    const char16_t finished = CharOf(s);
    s = State{moved, jamo, 0};
    return finished;
}

HangulComposer::Output HangulComposer::Feed(char16_t jamo) {
    Output out;
    if (!IsConsonant(jamo) && !IsVowel(jamo)) {
        if (const char16_t done = Finish()) out.finished.assign(1, done);
        return out;
    }
    if (const char16_t done = Step(m_state, jamo)) {
        out.finished.assign(1, done);
        // The new syllable holds at most an initial and a vowel, each typed as one key.
        m_keys.clear();
        if (m_state.initial) m_keys.push_back(m_state.initial);
        if (m_state.medial) m_keys.push_back(m_state.medial);
    } else {
        m_keys.push_back(jamo);
    }
    out.composing = CharOf(m_state);
    return out;
}

bool HangulComposer::Backspace(Output* out) {
    if (m_keys.empty()) return false;
    m_keys.pop_back();
    // The keys left made this syllable without finishing anything; typed again they rebuild it.
    m_state = State{};
    for (char16_t key : m_keys) Step(m_state, key);
    if (out) *out = Output{u"", CharOf(m_state)};
    return true;
}

char16_t HangulComposer::Finish() {
    const char16_t done = CharOf(m_state);
    Reset();
    return done;
}

char16_t HangulComposer::Composing() const {
    return CharOf(m_state);
}

void HangulComposer::Reset() {
    m_state = State{};
    m_keys.clear();
}
