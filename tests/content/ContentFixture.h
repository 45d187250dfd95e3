// Shared access to the generated package and to the resource manifest for the content tests.
#pragma once

#include "PackageReader.h"
#include "tools/uigen/ResourceManifest.h"

#include <string>

/** The package every content test reads (built once per test binary). */
inline const PackageReader& generatedPackage() {
    static const PackageReader reader(KELVANE_PACKAGE_DIR);
    return reader;
}

/** The committed manifest; an unreadable manifest leaves it empty and the tests say so. */
inline const ResourceManifest& resourceManifest() {
    static const ResourceManifest manifest = [] {
        ResourceManifest m;
        std::string error;
        m.load(std::string(KELVANE_SOURCE_DIR) + "/tools/uigen/manifest.txt", error);
        return m;
    }();
    return manifest;
}
