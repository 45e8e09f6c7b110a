#include "ui/font_config.h"

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace vobi {
namespace {

struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

// The weights of the faces of `family` that `config` lists.
std::set<int> Weights(FcConfig* config, const char* family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_WEIGHT, nullptr);
    FcFontSet* faces = FcFontList(config, pattern, objects);
    std::set<int> weights;
    for (int i = 0; faces && i < faces->nfont; ++i) {
        int weight = 0;
        if (FcPatternGetInteger(faces->fonts[i], FC_WEIGHT, 0, &weight) == FcResultMatch) {
            weights.insert(weight);
        }
    }
    if (faces) {
        FcFontSetDestroy(faces);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return weights;
}

// The family `config` picks for `text` when nothing but the characters is asked for.
std::string FamilyFor(FcConfig* config, const char32_t* text) {
    FcCharSet* chars = FcCharSetCreate();
    for (const char32_t* c = text; *c; ++c) {
        FcCharSetAddChar(chars, *c);
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string family;
    FcChar8* name = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
        family = reinterpret_cast<const char*>(name);
    }
    if (match) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcCharSetDestroy(chars);
    return family;
}

// Of the CJK collections only the regular face of Noto Sans CJK SC stays (bold Chinese is
// emboldened from it); the Latin faces keep their bold, nothing else of the system's list is
// gone, and Chinese, Japanese and Korean text all still find their glyphs.
TEST(FontConfiguration, KeepsOneChineseFaceAndEverythingElse) {
    std::unique_ptr<FcConfig, ConfigDeleter> system(FcInitLoadConfigAndFonts());
    std::unique_ptr<FcConfig, ConfigDeleter> ours(CreateFontConfiguration());
    ASSERT_TRUE(system && ours);
    const std::set<int> before = Weights(system.get(), "Noto Sans CJK SC");
    ASSERT_TRUE(before.count(FC_WEIGHT_REGULAR) && before.count(FC_WEIGHT_BOLD))
        << "the test needs the regular and bold faces of Noto Sans CJK SC installed";
    EXPECT_EQ(Weights(ours.get(), "Noto Sans CJK SC"), std::set<int>{FC_WEIGHT_REGULAR});
    for (const char* gone :
         {"Noto Sans CJK JP", "Noto Sans CJK KR", "Noto Serif CJK SC", "Noto Sans Mono CJK SC"}) {
        EXPECT_TRUE(Weights(ours.get(), gone).empty()) << gone;
    }
    EXPECT_EQ(Weights(ours.get(), "Andika"), Weights(system.get(), "Andika"));
    EXPECT_TRUE(Weights(ours.get(), "Andika").count(FC_WEIGHT_BOLD));
    EXPECT_EQ(Weights(ours.get(), "DejaVu Sans"), Weights(system.get(), "DejaVu Sans"));
    for (const char32_t* text : {U"学英语", U"ひらがな", U"한국어"}) {
        const std::string family = FamilyFor(ours.get(), text);
        EXPECT_TRUE(family == "Noto Sans CJK SC" || family == "WenQuanYi Micro Hei") << family;
    }
}

}  // namespace
}  // namespace vobi
