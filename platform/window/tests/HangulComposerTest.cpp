#include "platform/window/HangulComposer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A field fed as the on-screen keyboard feeds one: what a step finished replaces the composition,
// the new composition shows after it; a backspace the composer does not take deletes the last
// character; any other key finishes the composition and is typed after it.
std::u16string Type(const std::u16string& keys) {
    HangulComposer composer;
    std::u16string text;
    char16_t composing = 0;
    for (char16_t key : keys) {
        HangulComposer::Output out;
        if (key == u'<') {
            if (composer.Backspace(&out))
                composing = out.composing;
            else if (!text.empty())
                text.pop_back();
            continue;
        }
        out = composer.Feed(key);
        text += out.finished;
        composing = out.composing;
        if (!HangulComposer::IsConsonant(key) && !HangulComposer::IsVowel(key)) text += key;
    }
    return composing ? text + composing : text;
}

struct Case {
    const char16_t* keys; // '<' is backspace
    const char16_t* shown;
};

TEST(HangulComposerTest, JamoTypedOnTheTwoSetLayoutBecomeSyllables) {
    const Case cases[] = {
        {u"ㄱㅏㄹㅏㅁ", u"가람"},
        {u"ㄱㅏㄹㅏㅁㅅㅣㅊㅓㅇ", u"가람시청"},
        // Double finals, and a vowel taking the final (or a double final's second half) along.
        {u"ㄷㅏㄹㄱ", u"닭"},
        {u"ㄷㅏㄹㄱㅣ", u"달기"},
        {u"ㅇㅏㄴㅈㅇㅡㄴ", u"앉은"},
        {u"ㅂㅏㄹㅂ", u"밟"},
        {u"ㅂㅏㄹㅂㅏ", u"발바"},
        {u"ㄱㅏㅂㅅㅣ", u"갑시"},
        {u"ㄱㅏㄱㅅㅏ", u"각사"},
        {u"ㅇㅣㄹㄱㅓ", u"일거"},
        {u"ㄷㅏㄹㄱㄱ", u"닭ㄱ"},
        {u"ㄱㅏㄱㄱ", u"각ㄱ"},
        // Compound vowels, also without an initial.
        {u"ㄱㅗㅏ", u"과"},
        {u"ㅇㅡㅣ", u"의"},
        {u"ㄱㅗㅏㄴㅣ", u"과니"},
        {u"ㄱㅜㅔㄱㅔ", u"궤게"},
        {u"ㅎㅗㅐㄱ", u"홱"},
        {u"ㄱㅗㅏㅏ", u"과ㅏ"},
        {u"ㅗㅏ", u"ㅘ"},
        {u"ㅏㅏ", u"ㅏㅏ"},
        {u"ㅏㄱ", u"ㅏㄱ"},
        // Consonants alone stay apart.
        {u"ㄱㅅ", u"ㄱㅅ"},
        {u"ㄱㄱ", u"ㄱㄱ"},
        // The shifted consonants: ㄲ and ㅆ end a syllable, ㄸ ㅃ ㅉ only begin one.
        {u"ㅂㅏㄲ", u"밖"},
        {u"ㅂㅏㄲㅏ", u"바까"},
        {u"ㅇㅣㅆㄷㅏ", u"있다"},
        {u"ㅇㅏㄸ", u"아ㄸ"},
        {u"ㅇㅏㄸㅏ", u"아따"},
        {u"ㅃㅏㅉㅏㄱ", u"빠짝"},
        // Other keys finish the syllable.
        {u"ㄱㅏ ㄹㅏㅁ", u"가 람"},
        {u"ㄱㅏㄴ1ㅏ", u"간1ㅏ"},
        {u"LGㅈㅜㅇㅠ", u"LG주유"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Type(c.keys), std::u16string(c.shown))
            << "keys " << testing::PrintToString(std::u16string(c.keys));
}

TEST(HangulComposerTest, BackspaceTakesOffTheLastJamoThenDeletesFinishedText) {
    const Case cases[] = {
        {u"ㄷㅏㄹㄱ<", u"달"},
        {u"ㄷㅏㄹㄱ<<", u"다"},
        {u"ㄷㅏㄹㄱ<<<", u"ㄷ"},
        {u"ㄷㅏㄹㄱ<<<<", u""},
        {u"ㄷㅏㄹㄱ<<<<<", u""},
        // After a split the finished syllable stays whole: only the new one comes apart.
        {u"ㄷㅏㄹㄱㅣ<", u"달ㄱ"},
        {u"ㄷㅏㄹㄱㅣ<<", u"달"},
        {u"ㄷㅏㄹㄱㅣ<<<", u""},
        {u"ㄷㅏㄹㄱㅣ<<ㄱ", u"달ㄱ"},
        {u"ㄷㅏㄹㄱㅣ<ㅏ", u"달가"},
        {u"ㄱㅗㅏ<", u"고"},
        {u"ㄱㅗㅏㄴ<<", u"고"},
        {u"ㅗㅏ<", u"ㅗ"},
        {u"ㅂㅏㄹㅂ<ㅅ", u"밠"},
        {u"ㄱㅏㄹㅏㅁ<ㄴ", u"가란"},
        {u"ㄱㅏㄹㅏㅁ<<<", u"가"},
        {u"ㄱㅏㄹㅏㅁ<<<<", u""},
        {u"ㄱㅏ1<", u"가"},
        {u"ㄱㅏ1<<", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Type(c.keys), std::u16string(c.shown))
            << "keys " << testing::PrintToString(std::u16string(c.keys));
}

TEST(HangulComposerTest, FinishAndResetEndTheComposition) {
    HangulComposer composer;
    composer.Feed(u'ㄱ');
    composer.Feed(u'ㅏ');
    EXPECT_EQ(composer.Composing(), u'가');
    EXPECT_EQ(composer.Finish(), u'가');
    EXPECT_EQ(composer.Composing(), 0);
    HangulComposer::Output out;
    EXPECT_FALSE(composer.Backspace(&out)); // nothing left to take apart
    // A vowel after a finished syllable starts afresh instead of joining it.
    out = composer.Feed(u'ㅣ');
    EXPECT_EQ(out.finished, u"");
    EXPECT_EQ(out.composing, u'ㅣ');
    composer.Reset();
    EXPECT_EQ(composer.Finish(), 0);
}

} // namespace
