/*
 * On waking, shrinks its object when width over height is below 0.5, as at 1080 x 2340 (0.46).
 */
#include "stage/InGameScaler.h"

#include "platform/engine/GameObject.h"
#include "platform/render/Screen.h"

void InGameScaler::Awake() {
    if (float(pb::Screen::Width()) / float(pb::Screen::Height()) < 0.5f)
        transform()->SetLocalScale({iPhoneXScale, iPhoneXScale, 1});
}
