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

// Chinese keeps its regular face and loses the bold one (bold Chinese is emboldened from the
// regular face); the Latin face keeps its bold, and nothing else of the system's list is gone.
TEST(FontConfiguration, LeavesOutOnlyTheChineseBoldFaces) {
    std::unique_ptr<FcConfig, ConfigDeleter> system(FcInitLoadConfigAndFonts());
    std::unique_ptr<FcConfig, ConfigDeleter> ours(CreateFontConfiguration());
    ASSERT_TRUE(system && ours);
    const std::set<int> before = Weights(system.get(), "Noto Sans CJK SC");
    ASSERT_TRUE(before.count(FC_WEIGHT_REGULAR) && before.count(FC_WEIGHT_BOLD))
        << "the test needs the regular and bold faces of Noto Sans CJK SC installed";
    EXPECT_EQ(Weights(ours.get(), "Noto Sans CJK SC"), std::set<int>{FC_WEIGHT_REGULAR});
    EXPECT_EQ(Weights(ours.get(), "Andika"), Weights(system.get(), "Andika"));
    EXPECT_TRUE(Weights(ours.get(), "Andika").count(FC_WEIGHT_BOLD));
    EXPECT_EQ(Weights(ours.get(), "DejaVu Sans"), Weights(system.get(), "DejaVu Sans"));
}

}  // namespace
}  // namespace vobi
