// Whether this build runs under a sanitizer. Such a program is many times
// slower, and ASan keeps freed memory back in its quarantine.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define OMSI_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMSI_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define OMSI_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OMSI_TSAN 1
#endif
#endif

#ifdef OMSI_ASAN
inline constexpr bool kAdressSanitizer = true;
#else
inline constexpr bool kAdressSanitizer = false;
#endif
#ifdef OMSI_TSAN
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
inline constexpr bool kSaniert = kAdressSanitizer || kThreadSanitizer;
