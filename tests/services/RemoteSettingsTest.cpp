/*
 * Feeds the remote settings service from a file in a temporary folder and checks what a
 * RemoteSetter in the scene then reads. Start only begins a fetch; the completion arrives in a
 * later frame and needs a listener. The fixture's own listener records whether each completion
 * came from the server, so the tests can count completions as well as check values. Failed fetches
 * must leave earlier good values in force, and keys with no value fall back to the setter's
 * defaults.
 */
#include <fstream>

#include "ads/RemoteSetter.h"
#include "platform/remote/RemoteSettings.h"
#include "platform/remote/RemoteSettingsService.h"
#include "services/ServicesFixture.h"
#include "storage/TempDir.h"

namespace {

using pb::RemoteSettingsService;

class RemoteSettingsServiceTest : public pbtest::ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The settings object is shared by the whole process, so values are cleared before and
        // after each test to keep them from leaking into the next.
        pb::RemoteSettings::Get().Clear();
        completions = pb::RemoteSettings::Get().onCompleted.Connect(
            [this](bool fromServer, bool, int) { events.push_back(fromServer); });
    }
    void TearDown() override {
        // The listener captures this fixture, so it must be gone before the fixture is destroyed.
        completions.Disconnect();
        pb::RemoteSettings::Get().Clear();
        ServicesTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // Start reads it.
    void Write(const std::string& text) { std::ofstream(file, std::ios::trunc) << text; }
    RemoteSetter* Setter() {
        auto* s = scene->CreateObject("RemoteSetter")->AddComponent<RemoteSetter>();
        // These fallbacks differ from the values the tests write to the file, so a reading shows
        // which source it came from.
        s->defaultControlVar = 7;
        s->defalutBrushPos = 0.25f;
        return s;
    }

    pbtest::TempDir dir;
    // Declared after dir because its initializer uses that folder.
    std::string file = dir / "remote.json";
    pb::Connection completions;
    std::vector<bool> events;  // wasUpdatedFromServer of each completion
};

TEST_F(RemoteSettingsServiceTest, AFailedFetchCompletesWithTheLastGoodValues) {
    Write(R"({"ZR_Control_Test": 2, "ZR_Brush_Point": -0.4})");
    RemoteSettingsService::Get().Start("file://" + file);
    RemoteSetter* setter = Setter();
    EXPECT_EQ(setter->ControlVar(), 0);  // never inside Start
    Frames(1);
    EXPECT_EQ(events, std::vector<bool>{true});
    EXPECT_EQ(setter->ControlVar(), 2);
    EXPECT_FLOAT_EQ(setter->BrushPos(), -0.4f);

    // In turn: the file removed, text that is not JSON, valid JSON whose root is not an object,
    // and an object cut off after a key.
    for (const char* broken : {"", "not json", "[2]", "{\"ZR_Control_Test\": "}) {
        events.clear();
        Restart();
        if (*broken)
            Write(broken);
        else
            std::remove(file.c_str());
        RemoteSettingsService::Get().Start("file://" + file);
        setter = Setter();
        Frames(2);
        // A one-element vector also checks that two frames bring one completion, not two.
        EXPECT_EQ(events, std::vector<bool>{false}) << broken;
        EXPECT_EQ(setter->ControlVar(), 2) << broken;
        EXPECT_FLOAT_EQ(setter->BrushPos(), -0.4f) << broken;
    }
}

TEST_F(RemoteSettingsServiceTest, WithoutASourceItCompletesOnceWithTheFallbacks) {
    RemoteSettingsService::Get().Start("");
    RemoteSetter* setter = Setter();
    Frames(5);
    EXPECT_EQ(events, std::vector<bool>{false});
    EXPECT_EQ(setter->ControlVar(), 7);
    EXPECT_FLOAT_EQ(setter->BrushPos(), 0.25f);
}

TEST_F(RemoteSettingsServiceTest, TheCompletionWaitsForSomebodyToListen) {
    // Takes away the fixture's listener, which would otherwise let the fetch complete during the
    // splash frames.
    completions.Disconnect();
    Write(R"({"ZR_Control_Test": 3})");
    RemoteSettingsService::Get().Start(file);  // a plain path works too
    Frames(30);                                // a splash scene: nobody listens yet
    EXPECT_FALSE(RemoteSettingsService::Get().Completed());
    RemoteSetter* setter = Setter();
    Frames(1);
    EXPECT_TRUE(RemoteSettingsService::Get().Completed());
    EXPECT_EQ(setter->ControlVar(), 3);
    EXPECT_FLOAT_EQ(setter->BrushPos(), 0.25f);  // missing key: the fallback
}

TEST_F(RemoteSettingsServiceTest, TypedReadsTakeOnlyTheirOwnType) {
    std::map<std::string, std::string> values;
    ASSERT_TRUE(pb::RemoteSettings::ParseObject(
        R"({"i": 5, "neg": -3, "f": 0.5, "big": 3000000000, "s": "5", "b": true, "n": null, "o": {}})",
        values));
    auto& rs = pb::RemoteSettings::Get();
    rs.Complete(values, true, 200);
    struct Case {
        const char* key;
        int asInt;
        // The -1 marks a refused read: 0.5 is not truncated to an int, and 3000000000 is above the
        // int maximum of 2147483647 but can still be read as a float.
        float asFloat;
    } cases[] = {{"i", 5, 5},   {"neg", -3, -3}, {"f", -1, 0.5f}, {"big", -1, 3e9f},  {"s", -1, -1},
                 {"b", -1, -1}, {"n", -1, -1},   {"o", -1, -1},   {"missing", -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(rs.GetInt(c.key, -1), c.asInt) << c.key;
        EXPECT_FLOAT_EQ(rs.GetFloat(c.key, -1), c.asFloat) << c.key;
    }
    EXPECT_FALSE(pb::RemoteSettings::ParseObject("[]", values));
    EXPECT_FALSE(pb::RemoteSettings::ParseObject("{", values));
}

}  // namespace
