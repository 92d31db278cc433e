# The Debian package, built from an optimised build, installed, checked and removed (root only).
set(QUILLON_PACKAGE_BUILD_DIR ${PROJECT_BINARY_DIR}/package-build CACHE PATH
    "Optimised build that the package test packs (configured by the test when empty)")
add_test(NAME package_install_remove
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh ${PROJECT_SOURCE_DIR} ${QUILLON_PACKAGE_BUILD_DIR})
set_tests_properties(package_install_remove PROPERTIES LABELS package SKIP_RETURN_CODE 77 RUN_SERIAL ON)
