#include "ui/font_config.h"

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <optional>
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

// The font `config` picks for `request` (fontconfig's pattern syntax), written out whole: file,
// face and the rendering settings the rules gave it (hinting, antialiasing, subpixel order).
std::string MatchFor(FcConfig* config, const char* request) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string text;
    if (match) {
        FcChar8* name = FcNameUnparse(match);
        text = reinterpret_cast<const char*>(name);
        FcStrFree(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return text;
}

// Sets an environment variable for one scope, then puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The system's rules as start-up loads them pick exactly what the library's own loading picks,
// down to the rendering settings, for the families the skin uses, the generic names, bold,
// Chinese text and a family nobody has.
TEST(FontConfiguration, SystemRulesPickWhatTheLibraryPicks) {
    std::unique_ptr<FcConfig, ConfigDeleter> library(FcInitLoadConfigAndFonts());
    std::unique_ptr<FcConfig, ConfigDeleter> ours(LoadSystemFontRules());
    ASSERT_TRUE(library && ours);
    ASSERT_TRUE(FcConfigBuildFonts(ours.get()));
    for (const char* request : {"Andika-15", "Andika-24:bold", "sans-serif-13", "serif-16:bold",
                                "monospace-12", "Arial-14", "No Such Family-15", ":lang=zh-cn",
                                "Andika-16:bold:lang=zh-cn", "WenQuanYi Micro Hei-15", "emoji"}) {
        EXPECT_EQ(MatchFor(ours.get(), request), MatchFor(library.get(), request)) << request;
    }
}

// A configuration file that cannot be read, or one that names no cache folder, is left to the
// library's fallback: the fonts are still found, and cached.
TEST(FontConfiguration, SystemRulesFallBackLikeTheLibrary) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string noCache = folder.filePath(QStringLiteral("no-cache.conf")).toStdString();
    FILE* file = std::fopen(noCache.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts</dir></fontconfig>\n",
               file);
    std::fclose(file);
    for (const std::string& configFile :
         {folder.filePath(QStringLiteral("missing.conf")).toStdString(), noCache}) {
        const ScopedEnvironment environment("FONTCONFIG_FILE", configFile);
        std::unique_ptr<FcConfig, ConfigDeleter> ours(LoadSystemFontRules());
        ASSERT_TRUE(ours) << configFile;
        FcStrList* caches = FcConfigGetCacheDirs(ours.get());
        ASSERT_NE(caches, nullptr);
        EXPECT_NE(FcStrListNext(caches), nullptr) << configFile;
        FcStrListDone(caches);
        ASSERT_TRUE(FcConfigBuildFonts(ours.get()));
        EXPECT_FALSE(Weights(ours.get(), "Andika").empty()) << configFile;
    }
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
