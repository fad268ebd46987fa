/*
 * Registers the first component as the shared instance and copies two remote values into its
 * fields each time the settings service completes, passing the default fields as the fallback for
 * each key.
 */
#include "ads/RemoteSetter.h"

#include "platform/remote/RemoteSettings.h"

void RemoteSetter::Awake() {
    if (!instance) instance = this;
    completed = pb::RemoteSettings::Get().onCompleted.Connect(
        this, [this](bool fromServer, bool changed, int response) {
            HandleRemoteSetting(fromServer, changed, response);
        });
}

void RemoteSetter::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void RemoteSetter::HandleRemoteSetting(bool, bool, int) {
    auto& settings = pb::RemoteSettings::Get();
    controlVar = settings.GetInt("ZR_Control_Test", defaultControlVar);
    brushPos = settings.GetFloat("ZR_Brush_Point", defalutBrushPos);
}
