#include "ui/font_config.h"

#include <fontconfig/fontconfig.h>

namespace vobi {

namespace {

constexpr char kChineseFamily[] = "Noto Sans CJK SC";

constexpr char kWithoutChineseBold[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <selectfont>
    <rejectfont>
      <pattern>
        <patelt name="family"><string>Noto Sans CJK SC</string></patelt>
        <patelt name="weight"><const>bold</const></patelt>
      </pattern>
    </rejectfont>
  </selectfont>
</fontconfig>
)";

// True when `config` lists a face of the Chinese family.
bool HasChineseFace(FcConfig* config) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kChineseFamily));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* faces = FcFontList(config, pattern, objects);
    const bool found = faces && faces->nfont > 0;
    if (faces) {
        FcFontSetDestroy(faces);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

FcConfig* CreateFontConfiguration() {
    FcConfig* config = FcInitLoadConfig();
    if (!config) {
        return nullptr;
    }
    const bool ruled = FcConfigParseAndLoadFromMemory(
        config, reinterpret_cast<const FcChar8*>(kWithoutChineseBold), FcTrue);
    if (ruled && FcConfigBuildFonts(config) && HasChineseFace(config)) {
        return config;
    }
    // Without the rule: a system whose only Chinese face is the bold one keeps it.
    FcConfigDestroy(config);
    return FcInitLoadConfigAndFonts();
}

void LoadFontConfiguration() {
    if (FcConfig* config = CreateFontConfiguration()) {
        FcConfigSetCurrent(config);  // takes its own reference
        FcConfigDestroy(config);
    }
}

}  // namespace vobi
