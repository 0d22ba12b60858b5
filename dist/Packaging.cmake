# Two Debian packages from one build, with CPack's DEB generator (make package):
#   zub      the program, its console path, the manual page and the examples; needs no Qt
#   zub-gui  the Qt backend, the desktop entry, the icon and the AppStream metadata
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zub)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The ZUB developers")
set(CPACK_PACKAGE_CONTACT "The ZUB developers <zub@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL zub gui)
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The ZUB developers <zub@example.org>")
# Dependencies from the shared libraries each package's binaries need (dpkg-shlibdeps): libacl1
# for zub, which keeps a replaced file's ACL; libutf8proc and Qt for zub-gui. Highway is only
# compiled in: its headers build the block scan's kernels, and the program picks among them itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_ZUB_PACKAGE_NAME zub)
# The first line is the synopsis; CPack indents the rest and turns empty lines into " .".
set(CPACK_DEBIAN_ZUB_DESCRIPTION "signature composer for mail and news
ZUB composes signatures for e-mail and news articles: every line of an
address file and one quote drawn at random from a quote file, framed
together in one of seven text layouts.

This package holds the program and its console path: from cron or a mail
client's hook it writes a fresh signature file (zub SILENT) or prints the
signature on standard output (zub PRINT), without a display and without
any graphics libraries. Install zub-gui for its window.")

set(CPACK_DEBIAN_GUI_PACKAGE_NAME zub-gui)
set(CPACK_DEBIAN_GUI_PACKAGE_SECTION mail)
# Not linked, so not found from the libraries: Qt's Wayland platform plugin, which Qt loads in
# a Wayland session (today's GNOME and KDE desktops run one, so the window needs it there), and
# the Liberation faces that stand in for "Courier" and "MS Sans Serif".
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "zub (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}), qt6-wayland")
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS "fonts-liberation, xdg-utils")
set(CPACK_DEBIAN_GUI_DESCRIPTION "signature composer for mail and news - desktop window
ZUB composes signatures for e-mail and news articles: every line of an
address file and one quote drawn at random from a quote file, framed
together in one of seven text layouts.

This package holds its window on Qt 6: a preview in a font of your
choice, an options dialog, the desktop menu entry and the icon.")

include(CPack)
