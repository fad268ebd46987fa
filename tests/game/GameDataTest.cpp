#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "scene/GameData.h"

TEST(GameData, ReadsStagesBrushesAndSounds) {
    GameData d = GameData::Parse(R"(
        [[stage]]
        page = "pages/a.png"
        title = "Heart"
        [[stage]]
        title = "no page: skipped"
        [[brush]]
        paint_radius = 0.5
        [[brush]]
        effect_radius = 2.0
        [sounds]
        book = "sounds/book.wav"
    )",
                                 "/assets");
    ASSERT_EQ(d.stages.size(), 1u);
    EXPECT_EQ(d.stages[0].title, "Heart");
    EXPECT_EQ(d.AssetPath(d.stages[0].page), "/assets/pages/a.png");
    EXPECT_FLOAT_EQ(d.brushes[0].paintRadius, 0.5f);
    EXPECT_FLOAT_EQ(d.brushes[1].effectRadius, 2.0f);
    EXPECT_EQ(d.sounds.at("book"), "sounds/book.wav");
}

TEST(GameData, MalformedTextLogsOneLineAndKeepsDefaults) {
    pb::Log::SetQuiet(true);
    pb::LogCapture log;
    GameData d = GameData::Parse("[[stage]\npage = ", "/a");
    EXPECT_TRUE(d.stages.empty());
    EXPECT_EQ(d.pageWidth, 512);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("game data:"));
}

TEST(GameData, ShippedDataHasACatalogueAndAllSounds) {
    GameData d = GameData::Load(GameData::FindAssetsDir());
    EXPECT_GE(d.stages.size(), 12u);
    for (const char* name : {"brush", "clear", "clap", "btn", "book"})
        EXPECT_EQ(d.sounds.count(name), 1u) << name;
}
