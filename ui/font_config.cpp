#include "ui/font_config.h"

#include <fontconfig/fontconfig.h>

#include <QByteArray>

namespace vobi {

namespace {

// The Noto CJK family whose regular face stays.
constexpr char kChineseFamily[] = "Noto Sans CJK SC";

// The configuration rules: every face of the Noto CJK families is left out except the regular
// face of kChineseFamily. Each face of these collections holds all the CJK glyphs (Chinese,
// kana, hangul), so text in any CJK script still finds its glyphs there.
QByteArray ChineseFaceRules() {
    QByteArray rules = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <selectfont>
    <rejectfont>
)";
    for (const char* kind : {"Noto Sans CJK", "Noto Serif CJK", "Noto Sans Mono CJK"}) {
        for (const char* region : {"SC", "TC", "JP", "KR", "HK"}) {
            rules += QByteArray("      <pattern><patelt name=\"family\"><string>") + kind + ' ' +
                     region + "</string></patelt></pattern>\n";
        }
    }
    rules += QByteArray(R"(    </rejectfont>
    <acceptfont>
      <pattern>
        <patelt name="family"><string>)") +
             kChineseFamily + R"(</string></patelt>
        <patelt name="weight"><const>regular</const></patelt>
      </pattern>
    </acceptfont>
  </selectfont>
</fontconfig>
)";
    return rules;
}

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

// True when `config` names a folder for its font caches.
bool HasCacheFolder(FcConfig* config) {
    FcStrList* folders = FcConfigGetCacheDirs(config);
    const bool found = folders && FcStrListNext(folders) != nullptr;
    if (folders) {
        FcStrListDone(folders);
    }
    return found;
}

}  // namespace

FcConfig* LoadSystemFontRules() {
    // FcInitLoadConfig also reads every file of fontconfig's folder of available (not enabled)
    // rule files, only to list them with their descriptions (FcConfigFileInfoIter): about
    // forty files and a third of its time, which start-up has no use for. The configuration is
    // loaded the same way without that step. A system whose configuration cannot be read or
    // names no cache folder is left to the library, which has a fallback for both.
    FcConfig* config = FcConfigCreate();
    if (config && FcConfigParseAndLoad(config, nullptr, FcTrue) && HasCacheFolder(config)) {
        return config;
    }
    if (config) {
        FcConfigDestroy(config);
    }
    return FcInitLoadConfig();
}

FcConfig* CreateFontConfiguration() {
    FcConfig* config = LoadSystemFontRules();
    if (!config) {
        return nullptr;
    }
    const QByteArray rules = ChineseFaceRules();
    const bool ruled = FcConfigParseAndLoadFromMemory(
        config, reinterpret_cast<const FcChar8*>(rules.constData()), FcTrue);
    if (ruled && FcConfigBuildFonts(config) && HasChineseFace(config)) {
        return config;
    }
    // Without the rules: a system without the regular face keeps all the Chinese faces it has.
    FcConfigDestroy(config);
    config = LoadSystemFontRules();
    if (config && !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

void LoadFontConfiguration() {
    if (FcConfig* config = CreateFontConfiguration()) {
        FcConfigSetCurrent(config);  // takes its own reference
        FcConfigDestroy(config);
    }
}

}  // namespace vobi
