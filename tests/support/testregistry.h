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
