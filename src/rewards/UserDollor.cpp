#include "rewards/UserDollor.h"

#include <climits>
#include <cstdint>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/prefs/Prefs.h"

using pb::Tweens;

namespace {
constexpr const char* kKey = "userdollor";

// Money is a 32-bit total: a sum past either end stays at that end.
int SaturatingAdd(int a, int b) {
    int64_t sum = int64_t(a) + int64_t(b);
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return int(sum);
}
}  // namespace

void UserDollor::Awake() {
    if (!instance) instance = this;
    dollorCount = pb::SecurePrefs::GetInt(kKey, 0);
    SetDollor(0);
}

void UserDollor::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void UserDollor::Show(float value) {
    // A float holds large totals only roughly: never show more than is held.
    int64_t shown = int64_t(value);
    if (shown > dollorCount) shown = dollorCount;
    if (dollorText) dollorText->text = std::to_string(shown);
}

void UserDollor::SetDollor(int plus) {
    int total = SaturatingAdd(dollorCount, plus);
    if (total != int64_t(dollorCount) + plus) pb::Log::Info("wallet: total held at its limit");
    // A count still rising towards the old total would end on it; the new one takes over.
    StopRoutine(countCor);
    int before = dollorCount;
    dollorCount = total;
    pb::SecurePrefs::SetInt(kKey, dollorCount);
    countCor = StartRoutine(CountAnim(float(total), float(before)));

    iconTween.Kill();
    if (!dollorIcon) return;
    dollorIcon->SetLocalScale({1, 1, 1});
    iconTween = Tweens::NewSequence()
                    .Append(Tweens::Scale(dollorIcon, 1.2f, 0.1f))
                    .Append(Tweens::Scale(dollorIcon, 1.0f, 0.1f))
                    .Append(Tweens::Scale(dollorIcon, 1.2f, 0.1f))
                    .Append(Tweens::Scale(dollorIcon, 1.0f, 0.1f))
                    .Append(Tweens::Scale(dollorIcon, 1.2f, 0.1f))
                    .Append(Tweens::Scale(dollorIcon, 1.0f, 0.1f));
}

pb::Routine UserDollor::CountAnim(float target, float current) {
    const float speed = 2 * (target - current);
    while (current < target) {
        current += speed * pb::Time::DeltaTime();
        Show(current);
        co_await pb::NextFrame();
    }
    if (dollorText) dollorText->text = std::to_string(dollorCount);
}
