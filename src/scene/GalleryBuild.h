#pragma once
#include "platform/engine/Scene.h"

class ReflectPrinter;

// The gallery wall's frames and buttons, the wallet counter and the claim panel.
// canvas: the game's UI canvas; the panels go on top of what it holds so far.
void BuildGallery(pb::Scene& s, pb::Transform* canvas, ReflectPrinter* book);
