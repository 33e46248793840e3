#pragma once
// Lets every test source of a folder register its QObject test classes; the one
// executable per folder then runs them all (testmain.cpp).
#include <QObject>
#include <QtTest>
#include <functional>
#include <vector>

namespace testregistry {
using Factory = std::function<QObject *()>;
std::vector<Factory> &factories();
struct Registrar {
    explicit Registrar(Factory f) { factories().push_back(std::move(f)); }
};
}  // namespace testregistry

#define ZORVAT_TEST(Class)                                                                                             \
    static testregistry::Registrar zorvatRegistrar_##Class([] { return static_cast<QObject *>(new Class); });

// Waits end as soon as their condition holds; the long bound only keeps a loaded
// two-core machine (or a sanitizer build) from failing a wait that would succeed.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 30000)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 30000)
