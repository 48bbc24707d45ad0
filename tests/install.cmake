# Installing and packaging, checked on the built tree: the manual page, the
# installed layout under PREFIX and DESTDIR (the desktop entry and icon
# among it), an install that cannot be written, the Debian package, and the
# shells' completions. They need man-db, dpkg-dev, CPack,
# desktop-file-utils and librsvg2-bin, and zsh and fish where they are.
foreach(case manual layout unwritable package completions)
  add_test(NAME install_${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install_check.sh ${case} ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                   ${PROJECT_VERSION})
endforeach()
# Every install of the build tree writes its install_manifest.txt.
set_tests_properties(install_manual install_layout install_unwritable install_package install_completions
                     PROPERTIES LABELS install TIMEOUT 120 RESOURCE_LOCK install_manifest)
