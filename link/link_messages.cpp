/*
 * Builds fault texts as a template plus the arguments for its %1, %2 and %3. The first two
 * functions state a fault; the last two take one as their %1 and add what became of the data. The
 * fault texts end without a full stop because these wrappers supply it.
 */
#include "link/link_messages.h"

namespace kvo {

Message PortLostMessage(const std::string& port, const std::string& detail) {
    return Message(KVO_TR_NOOP("kvo::Messages",
                               "The connection to the probe on %1 was lost: the port stopped "
                               "working (%2). Check the cable and that the probe is on"),
                   {port, Message(detail)});
}

// Both counts become long long because std::int64_t is a different type on some platforms.
Message StoppedSendingMessage(std::int64_t received, std::int64_t announced) {
    return Message(
        KVO_TR_NOOP("kvo::Messages", "The probe stopped sending after %1 of %2 measurements"),
        {static_cast<long long>(received), static_cast<long long>(announced)});
}

Message KeptForResumeMessage(const Message& fault, int kept, const std::string& file) {
    return Message(KVO_TR_NOOP("kvo::Messages",
                               "%1. The %2 measurements are kept in %3: the next read can resume "
                               "from there"),
                   {fault, kept, file});
}

Message NothingKeptMessage(const Message& fault) {
    return Message(
        KVO_TR_NOOP("kvo::Messages",
                    "%1. Nothing of this read was kept; the data loaded before are unchanged"),
        {fault});
}

}  // namespace kvo
