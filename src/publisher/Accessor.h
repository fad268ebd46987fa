#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace Nortvale {

// Reports to the publisher's web service that the app was used today: at most one successful report
// per UTC calendar day, an HTTPS form POST retried 10 times, 1 s of real time apart.
class Accessor : public pb::Component {
  public:
    using Form = std::vector<std::pair<std::string, std::string>>;

    static constexpr int retryCount = 10;
    static constexpr const char* lastAccess = "PREF_LAST_ACCESS_DATE";

    // The access endpoint from the settings (empty: the report is off).
    Accessor();
    explicit Accessor(std::string endpoint) : url(std::move(endpoint)) {}

    const std::string url;

    std::string CountryCode() const;
    std::string Platform() const { return "android"; }

    void Access();
    bool DidAccessToday() const;
    void CreateFormAndPost();
    pb::Routine PostAccess(Form form, int retryCount);

    // The form as name=value pairs joined by "&", each text written byte by byte: letters, digits and
    // - . _ ~ ( ) * as they are, a space as %20, every other byte as % and two lower-case hex digits.
    static std::string EncodeForm(const Form& form);
    static std::string Escape(const std::string& text);
    // Today's UTC date written as the current culture writes a short date.
    static std::string TodayText();
};

}  // namespace Nortvale
