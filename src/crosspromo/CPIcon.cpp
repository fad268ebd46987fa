/*
 * Ties the icon's life to the promotion: enabling it plays the next entry, disabling it pauses the
 * player, and a tap opens the entry on show.
 */
#include "crosspromo/CPIcon.h"

#include "platform/device/OpenUrl.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

void CPIcon::Awake() {
    if (auto* button = gameObject()->GetComponent<pb::Button>()) {
        pb::Ref<CPIcon> self(this);
        button->AddListener([self] {
            if (self) self->OnClickCP();
        });
    }
}

void CPIcon::OnEnable() {
    crossPromotion->PlayCP(gameObject()->GetComponent<pb::RawImage>());
}

// A hidden icon's video waits instead of decoding for nobody.
void CPIcon::OnDisable() {
    if (crossPromotion && crossPromotion->videoPlayer) crossPromotion->videoPlayer->Pause();
}

void CPIcon::OnClickCP() {
    // With no entry on show Current gives null, and the tap does nothing.
    if (const cpStruct* entry = crossPromotion->Current()) pb::OpenURL(entry->iOSurl);
}
