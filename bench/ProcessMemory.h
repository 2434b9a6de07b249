#pragma once

#include <QtGlobal>

// The memory of this process as the kernel counts it, in megabytes.
namespace bench {

// What the process holds now (VmRSS).
double residentMb();
// The most it has held so far (VmHWM).
double peakResidentMb();

} // namespace bench
