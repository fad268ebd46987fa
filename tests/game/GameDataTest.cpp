/*
 * Checks how the game's TOML data is read: good entries are taken, while bad ones are dropped or
 * replaced by defaults, with a log line where a value is refused. Most cases parse short texts
 * written in the test, and one loads the data the game ships with. The log is captured because a
 * default alone does not show that a value was refused.
 */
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
    // Two stages are written, but the one without a page is dropped and does not take up an index.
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
    // The unbalanced brackets are a syntax error, so nothing of the text is used and the page
    // width stays at its default of 512.
    GameData d = GameData::Parse("[[stage]\npage = ", "/a");
    EXPECT_TRUE(d.stages.empty());
    EXPECT_EQ(d.pageWidth, 512);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("game data:"));
}

TEST(GameData, ShippedDataHasACatalogueAndAllSounds) {
    // Reads the real asset folder, so this test depends on the data files as well as on the code.
    GameData d = GameData::Load(GameData::FindAssetsDir());
    EXPECT_GE(d.stages.size(), 12u);
    for (const char* name : {"brush", "clear", "clap", "btn", "book"})
        EXPECT_EQ(d.sounds.count(name), 1u) << name;
}

TEST(GameData, NumbersOutOfRangeOrOfTheWrongKindAreRefusedByName) {
    struct Case {
        const char* toml;
        const char* line;  // the one line logged
        int width, height;
        float brushPos;
    };
    // 4294967808 is 2^32 + 512: cut to 32 bits it would become 512 and pass for a valid size, so
    // the range must be checked before the value is narrowed. For the width that equals the
    // default, and only the log line tells the two apart. The last case shows that the lower limit
    // of 16 is itself allowed.
    const Case cases[] = {
        {"[page]\nwidth = 1e300",
         "game data: page.width = 1e+300 is not a whole number from 16 to 4096; using 512", 512, 792, 0.85f},
        {"[page]\nwidth = 4294967808.0",
         "game data: page.width = 4294967808 is not a whole number from 16 to 4096; using 512", 512, 792,
         0.85f},
        {"[page]\nheight = 4294967808",
         "game data: page.height = 4294967808 is not a whole number from 16 to 4096; using 792", 512, 792,
         0.85f},
        {"[page]\nwidth = 300.5",
         "game data: page.width = 300.5 is not a whole number from 16 to 4096; using 512", 512, 792, 0.85f},
        {"[page]\nwidth = \"wide\"",
         "game data: page.width = 'wide' is not a whole number from 16 to 4096; using 512", 512, 792, 0.85f},
        {"[page]\nwidth = nan",
         "game data: page.width = nan is not a whole number from 16 to 4096; using 512", 512, 792, 0.85f},
        {"[remote]\ndefault_brush_pos = inf",
         "game data: remote.default_brush_pos = inf is not a number from -10 to 10; using 0.85", 512, 792,
         0.85f},
        // In range: taken, whole floats too.
        {"[page]\nwidth = 1024.0\nheight = 16\n[remote]\ndefault_brush_pos = 2", nullptr, 1024, 16, 2.0f},
    };
    pb::Log::SetQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toml);
        // A new capture for each case, so that the comparison below sees only this case's lines.
        pb::LogCapture log;
        GameData d = GameData::Parse(c.toml, "/a");
        EXPECT_EQ(d.pageWidth, c.width);
        EXPECT_EQ(d.pageHeight, c.height);
        EXPECT_FLOAT_EQ(d.defalutBrushPos, c.brushPos);
        if (c.line)
            EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
        else
            EXPECT_TRUE(log.Lines().empty());
    }
}
