// Whether the test program is built with a sanitizer, for the tests whose
// measure a sanitizer's runtime changes (its heap, its shadow memory, the
// address space it reserves). GCC defines __SANITIZE_*__, Clang answers
// __has_feature.
#ifndef TESTS_SUPPORT_SANITIZERS_H
#define TESTS_SUPPORT_SANITIZERS_H

#if defined(__SANITIZE_ADDRESS__)
#define TESTS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESTS_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define TESTS_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TESTS_THREAD_SANITIZER 1
#endif
#endif

#ifdef TESTS_ADDRESS_SANITIZER
/// True in a build with AddressSanitizer.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

#ifdef TESTS_THREAD_SANITIZER
/// True in a build with ThreadSanitizer.
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

#endif
