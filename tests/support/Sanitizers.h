#pragma once

// VELLOMAR_ASAN is defined in a build with the address sanitizer, whose own heap and address
// space reservations change what a test of memory can measure.
#if defined(__SANITIZE_ADDRESS__)
#define VELLOMAR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELLOMAR_ASAN 1
#endif
#endif
