#include "scene/GameData.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <toml++/toml.h>

#include "platform/engine/Log.h"

namespace {

template <class View>
pb::Color ReadColor(const View& node, pb::Color fallback) {
    const toml::array* a = node.as_array();
    if (!a || a->size() < 3) return fallback;
    float c[4] = {fallback.r, fallback.g, fallback.b, fallback.a};
    for (size_t i = 0; i < a->size() && i < 4; ++i) c[i] = float(a->get(i)->value_or(double(c[i])));
    return {c[0], c[1], c[2], c[3]};
}

std::vector<StageEntry> ReadStages(const toml::array* list) {
    std::vector<StageEntry> stages;
    if (!list) return stages;
    for (const toml::node& n : *list) {
        const toml::table* t = n.as_table();
        if (!t) continue;
        StageEntry e{(*t)["page"].value_or(std::string()), (*t)["title"].value_or(std::string())};
        if (!e.page.empty()) stages.push_back(std::move(e));
    }
    return stages;
}

CelebrationData ReadCelebration(const toml::table* t) {
    CelebrationData c;
    if (!t) return c;
    c.benchY = float((*t)["bench_y"].value_or(double(c.benchY)));
    c.benchZ = float((*t)["bench_z"].value_or(double(c.benchZ)));
    c.greatColor = ReadColor((*t)["great_color"], c.greatColor);
    c.badColor = ReadColor((*t)["bad_color"], c.badColor);
    c.benchColor = ReadColor((*t)["bench_color"], c.benchColor);
    if (const toml::array* members = (*t)["member"].as_array())
        for (const toml::node& n : *members) {
            const toml::table* m = n.as_table();
            if (!m) continue;
            AudienceMember a;
            a.x = float((*m)["x"].value_or(double(a.x)));
            a.rotY = float((*m)["rot_y"].value_or(double(a.rotY)));
            a.shirt = ReadColor((*m)["shirt"], a.shirt);
            a.skin = ReadColor((*m)["skin"], a.skin);
            a.hair = ReadColor((*m)["hair"], a.hair);
            c.audience.push_back(a);
        }
    return c;
}

std::string ReadFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = bool(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

GameData GameData::Parse(const std::string& text, const std::string& assetsDir) {
    GameData data;
    data.assetsDir = assetsDir;
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& e) {
        pb::Log::Error("game data: " + std::string(e.description()) + "; using defaults");
        return data;
    }

    data.stages = ReadStages(root["stage"].as_array());
    if (auto catalogue = root["catalogue"].value<std::string>()) {
        bool ok = false;
        std::string catText = ReadFile(data.AssetPath(*catalogue), ok);
        try {
            if (!ok) throw std::runtime_error("missing");
            toml::table cat = toml::parse(catText);
            for (auto& e : ReadStages(cat["stage"].as_array())) data.stages.push_back(std::move(e));
        } catch (const std::exception&) {
            pb::Log::Error("game data: cannot read catalogue " + *catalogue);
        }
    }

    if (const toml::array* brushes = root["brush"].as_array()) {
        for (size_t i = 0; i < 2 && i < brushes->size(); ++i) {
            const toml::table* t = brushes->get(i)->as_table();
            if (!t) continue;
            BrushTemplateData& b = data.brushes[i];
            b.paintRadius = float((*t)["paint_radius"].value_or(double(b.paintRadius)));
            b.effectRadius = float((*t)["effect_radius"].value_or(double(b.effectRadius)));
            b.hardness = float((*t)["hardness"].value_or(double(b.hardness)));
            b.handleColor = ReadColor((*t)["handle_color"], b.handleColor);
        }
    }
    if (const toml::table* sounds = root["sounds"].as_table())
        for (auto&& [name, file] : *sounds)
            if (auto f = file.value<std::string>()) data.sounds[std::string(name.str())] = *f;

    data.celebration = ReadCelebration(root["celebration"].as_table());
    data.startColor = ReadColor(root["start_color"], data.startColor);
    data.pageWidth = int(root["page"]["width"].value_or(int64_t(data.pageWidth)));
    data.pageHeight = int(root["page"]["height"].value_or(int64_t(data.pageHeight)));
    data.defaultControlVar =
        int(root["remote"]["default_control_var"].value_or(int64_t(data.defaultControlVar)));
    data.defalutBrushPos = float(root["remote"]["default_brush_pos"].value_or(double(data.defalutBrushPos)));
    if (data.pageWidth < 16 || data.pageHeight < 16 || data.pageWidth > 4096 || data.pageHeight > 4096) {
        pb::Log::Error("game data: page size out of range; using 512 x 792");
        data.pageWidth = 512, data.pageHeight = 792;
    }
    return data;
}

GameData GameData::Load(const std::string& assetsDir) {
    bool ok = false;
    std::string text = ReadFile(assetsDir + "/game.toml", ok);
    if (!ok) {
        pb::Log::Error("game data: cannot read " + assetsDir + "/game.toml; using defaults");
        GameData data;
        data.assetsDir = assetsDir;
        return data;
    }
    return Parse(text, assetsDir);
}

std::string GameData::FindAssetsDir() {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("PRINTBOOK_ASSETS"); env && fs::exists(fs::path(env) / "game.toml"))
        return env;
    if (fs::exists("assets/game.toml")) return "assets";
    return std::string(PB_SOURCE_DIR) + "/assets";
}
