// Text tables (XML), read as a left-to-right and as an Arabic table.
#include "fuzz_common.h"
#include "game/localization/TextTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (wf::Log::SetLevel(wf::LogLevel::Off), true);
    (void)quiet;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    for (bool arabic : {false, true}) {
        l10n::TextTables out;
        std::string error;
        l10n::LoadOptions opt;
        opt.arabic = arabic;
        l10n::ParseTextTables(xml, opt, out, error);
    }
    return 0;
}
