#pragma once
#include "platform/engine/Scene.h"
#include "scene/GameData.h"

class ReflectPrinter;
class InGamePannel;

// The palette row (in the in-game panel, above its buttons), the store button and window with its
// floating message, the notice banner, the stage-0 hands and the done button's prompts.
// canvas: the game's UI canvas; the store and the banner go on top of what it holds so far.
void BuildStoreAndHints(pb::Scene& s, pb::Transform* canvas, ReflectPrinter* book, InGamePannel* panel,
                        const GameData& data);
