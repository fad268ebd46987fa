#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/render/Color.h"

// Designer data of the game scene, read from assets/game.toml so content changes need no code.
struct StageEntry {
    std::string page;  // picture file, relative to the assets folder
    std::string title;
};

struct BrushTemplateData {
    float paintRadius = 0.3f;   // scene units
    float effectRadius = 1.0f;  // the effect's uniform scale (brushRad)
    float hardness = 0.6f;
    pb::Color handleColor{0.55f, 0.35f, 0.2f, 1};
};

// A seated member of the audience, in the order in which it is paid.
struct AudienceMember {
    float x = 0;       // along the bench, scene units
    float rotY = 180;  // yaw while celebrating (0 faces the wall)
    pb::Color shirt{0.3f, 0.5f, 0.8f, 1};
    pb::Color skin{0.96f, 0.8f, 0.66f, 1};
    pb::Color hair{0.3f, 0.2f, 0.12f, 1};
};

struct CelebrationData {
    std::vector<AudienceMember> audience;
    float benchY = -16;  // seat top
    float benchZ = 24;
    pb::Color greatColor{1, 0.85f, 0.3f, 1};    // bubble of a great reaction
    pb::Color badColor{0.62f, 0.68f, 0.8f, 1};  // bubble of a weak one
    pb::Color benchColor{0.55f, 0.36f, 0.22f, 1};
};

// A promoted game: its icon clip, a still picture for when the clip cannot play, its store page.
struct PromoEntry {
    std::string clip, still, url;  // files relative to the assets folder
};

// A color for sale in the store.
struct SaleItem {
    pb::Color color;
    int price = 100;  // whole money
};

// The palette row, the store and the notice banner.
struct StoreData {
    std::vector<pb::Color> paletteColors;  // the designer's starting colors, left to right
    int startColorId = 0;                  // the one selected at launch
    std::vector<SaleItem> items;           // the store's grid, in reading order
    std::string noticeText = "GIFT STAGE";
};

struct GameData {
    std::string assetsDir;
    std::vector<StageEntry> stages;
    BrushTemplateData brushes[2];
    std::map<std::string, std::string> sounds;  // sound name -> file
    pb::Color startColor{0.93f, 0.26f, 0.33f, 1};
    int pageWidth = 512;
    int pageHeight = 792;
    int defaultControlVar = 1;
    float defalutBrushPos = 0.85f;
    CelebrationData celebration;
    std::vector<PromoEntry> promos;
    int promoStartIndex = -1;
    StoreData store;

    std::string AssetPath(const std::string& relative) const { return assetsDir + "/" + relative; }

    // Reads <assetsDir>/game.toml; a missing or malformed file logs one line and keeps defaults.
    static GameData Load(const std::string& assetsDir);
    static GameData Parse(const std::string& tomlText, const std::string& assetsDir);
    // The folder holding game.toml: $PRINTBOOK_ASSETS, ./assets, or the source tree's.
    static std::string FindAssetsDir();
};
