// The link-time default of the flag syslog_on_start. The launch logger
// defines it as a weak true; a program whose build asks for another default
// links a strong definition in its place (see syslog_default.h). Not for use
// outside base/toollog and the sources that syslog_default.h writes.
#pragma once

namespace orchard::base::toollog::internal {

// The default that InitPackage declares syslog_on_start with.
extern const bool kLinkedSyslogOnStartDefault;

}  // namespace orchard::base::toollog::internal
