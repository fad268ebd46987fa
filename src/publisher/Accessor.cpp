/*
 * Posts a usage report and remembers the date of the last success. The stored date is compared
 * with today's text, and only on a difference does the form get built from the device and from the
 * identifier and referrer held by EveryDay. The posting routine writes the date after a good
 * reply, so a day whose attempts all failed stays open for the next request.
 */
#include "publisher/Accessor.h"

#include "platform/clock/Clock.h"
#include "platform/clock/Culture.h"
#include "platform/device/Device.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/Prefs.h"
#include "platform/settings/Settings.h"
#include "publisher/EveryDay.h"
#include "publisher/Identifier.h"
#include "publisher/Referrer.h"

namespace Nortvale {

Accessor::Accessor() : url(pb::Settings::Get().GetString("publisher.access_endpoint")) {}

std::string Accessor::CountryCode() const {
    return pb::Device::Current().Region();
}

std::string Accessor::TodayText() {
    return pb::Culture::Current().ShortDate(pb::Clock::Current().UtcNow());
}

void Accessor::Access() {
    if (!DidAccessToday()) CreateFormAndPost();
}

// Dates are compared as text. With nothing stored the default "new" matches no date, so the first
// run counts as not yet reported.
bool Accessor::DidAccessToday() const {
    return pb::Prefs::GetString(lastAccess, "new") == TodayText();
}

// Does not check the date itself; Access() and EveryDay::OnAccessReady() do that first. EveryDay
// must already have its identifier and referrer, as both are dereferenced here.
void Accessor::CreateFormAndPost() {
    if (url.empty()) return;  // no endpoint: the report is off
    EveryDay* everyDay = EveryDay::Instance();
    Identifier* identifier = everyDay->identifier;
    pb::Device& device = pb::Device::Current();
    Form form;
    form.emplace_back("cc", CountryCode());
    form.emplace_back("platform", Platform());
    form.emplace_back("package_name", device.ApplicationIdentifier());
    form.emplace_back("cuid", identifier->CustomUser());
    form.emplace_back("idfv", device.UniqueIdentifier());
    if (identifier->TrackingEnabled()) form.emplace_back("idfa", identifier->ForAdvertising());
    if (everyDay->referrer->Network() == Network::Facebook) form.emplace_back("network", "facebook");
    StartRoutine(PostAccess(std::move(form), retryCount));
}

// The form is taken by value because the routine outlives its caller. n counts the retries left:
// starting from 10, a dead endpoint gets 11 posts in all, each nested call awaited by the one
// before.
pb::Routine Accessor::PostAccess(Form form, int n) {
    pb::HttpCallPtr call =
        pb::HttpClient::Get().Post(url, "application/x-www-form-urlencoded", EncodeForm(form));
    while (!call->IsDone()) co_await pb::NextFrame();
    if (!call->Result().Ok()) {
        if (n > 0) {
            co_await pb::WaitRealtime(1);
            co_await PostAccess(std::move(form), n - 1);
        }
        co_return;
    }
    pb::Prefs::SetString(lastAccess, TodayText());
}

std::string Accessor::Escape(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Bytes are read as unsigned so that b >> 4 stays within 0 to 15. The UTF-8 letter é, bytes C3
    // A9, becomes %c3%a9.
    for (unsigned char b : text) {
        bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
                     b == '.' || b == '_' || b == '~' || b == '(' || b == ')' || b == '*';
        if (plain) {
            out += char(b);
        } else if (b == ' ') {
            out += "%20";
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

std::string Accessor::EncodeForm(const Form& form) {
    std::string body;
    for (const auto& [name, value] : form) {
        if (!body.empty()) body += '&';
        body += Escape(name);
        body += '=';
        body += Escape(value);
    }
    return body;
}

}  // namespace Nortvale
