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

void ReadStoreData(const toml::table& root, StoreData& out) {
    if (const toml::array* colors = root["palette"]["colors"].as_array())
        for (const toml::node& n : *colors)
            if (n.as_array() && n.as_array()->size() >= 3) out.paletteColors.push_back(ReadColor(n, pb::Color::White()));
    if (out.paletteColors.empty()) {
        pb::Log::Error("game data: no palette colors; using one black");
        out.paletteColors.push_back(pb::Color::Black());
    }
    int64_t start = root["palette"]["start_index"].value_or(int64_t(0));
    out.startColorId = start >= 0 && start < int64_t(out.paletteColors.size()) ? int(start) : 0;
    if (const toml::array* items = root["store"]["items"].as_array()) {
        for (const toml::node& n : *items) {
            const toml::table* t = n.as_table();
            auto price = t ? (*t)["price"].value<int64_t>() : std::nullopt;
            if (!t || !price || *price < 0 || *price > 1000000000 || !(*t)["color"].as_array()) {
                pb::Log::Error("game data: a store item without a color and a whole price; left out");
                continue;
            }
            out.items.push_back({ReadColor((*t)["color"], pb::Color::White()), int(*price)});
        }
    }
    if (auto text = root["notice"]["text"].value<std::string>()) out.noticeText = *text;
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

    data.startColor = ReadColor(root["start_color"], data.startColor);
    data.pageWidth = int(root["page"]["width"].value_or(int64_t(data.pageWidth)));
    data.pageHeight = int(root["page"]["height"].value_or(int64_t(data.pageHeight)));
    data.defaultControlVar =
        int(root["remote"]["default_control_var"].value_or(int64_t(data.defaultControlVar)));
    data.defalutBrushPos = float(root["remote"]["default_brush_pos"].value_or(double(data.defalutBrushPos)));
    ReadStoreData(root, data.store);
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
