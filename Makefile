# Thin front over CMake: every target first makes sure the tools are there.
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_ARGS ?=
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS  += --no-print-directory

.PHONY: all bootstrap configure build test bench fuzz clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DZUB_TESTS=ON -DZUB_BENCH=ON \
	  -DZUB_BACKEND_IN_BUILD_TREE=ON $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Every skipped test is then named with the reason it gave.
test: build
	@cd $(BUILD) && { ctest --output-on-failure -j $(JOBS) --output-junit $(abspath $(BUILD))/Testing/report.xml; \
	  status=$$?; python3 $(CURDIR)/tests/skip-reasons.py $(abspath $(BUILD))/Testing/report.xml; exit $$status; }

bench: build
	@scripts/bootstrap bench
	@bench/run $(BUILD)

# libFuzzer targets, built with clang in their own tree, each run FUZZ_SECONDS.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/bootstrap fuzz
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUB_FUZZ=ON -DZUB_TESTS=OFF -DZUB_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target zub_fuzz_targets
	@fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD)

# ---- the program: a demonstration run, and installing it ----
PREFIX  ?= /usr/local
DESTDIR ?=

.PHONY: demo install uninstall package

# Builds, copies the example files to BUILD/demo, runs "zub AUTO" there and prints the
# signature it wrote. With a display the report is a box to dismiss; without one it is
# printed, and nothing waits.
demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zub zub-qt
	@rm -rf $(BUILD)/demo && mkdir -p $(BUILD)/demo && cp examples/* $(BUILD)/demo/
	@echo "== zub AUTO in $(BUILD)/demo"
	@cd $(BUILD)/demo && $(abspath $(BUILD))/zub AUTO
	@echo "== $(BUILD)/demo/MYSIG.TXT"
	@sed 's/\r$$//' $(BUILD)/demo/MYSIG.TXT

# Installs bin/zub, its Qt backend, the desktop entry, the icon and the manual page under
# PREFIX (the backend's place is built into the program, so the prefix is configured first).
# It needs only what building needs: the tests and the benchmarks are left out, and the
# installed program does not look for its backend in the build tree.
install:
	@scripts/bootstrap build
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  -DZUB_TESTS=OFF -DZUB_BENCH=OFF -DZUB_BACKEND_IN_BUILD_TREE=OFF -DZUB_DEBIAN_PACKAGE=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@scripts/install-files install $(BUILD) "$(PREFIX)" "$(DESTDIR)"

# Removes what `make install` put at this PREFIX and DESTDIR, file by file as that install
# listed it, and then the directories it made there that are left empty; nothing else.
uninstall:
	@scripts/install-files uninstall $(BUILD) "$(PREFIX)" "$(DESTDIR)"

# Debian packages build/zub_*.deb and build/zub-gui_*.deb, from a build tree of their own
# (BUILD/package): installed under /usr, with Debian's hardening flags, and with no path of
# the build directory inside a binary.
PKG_BUILD = $(BUILD)/package
PKG_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all
package:
	@scripts/bootstrap package
	@cmake -S . -B $(PKG_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DZUB_TESTS=OFF -DZUB_BENCH=OFF -DZUB_BACKEND_IN_BUILD_TREE=OFF -DZUB_DEBIAN_PACKAGE=ON \
	  -DCMAKE_CXX_FLAGS="$$($(PKG_FLAGS) dpkg-buildflags --get CXXFLAGS) $$($(PKG_FLAGS) dpkg-buildflags --get CPPFLAGS) -ffile-prefix-map=$(abspath $(BUILD))=." \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(PKG_FLAGS) dpkg-buildflags --get LDFLAGS)" \
	  -DCMAKE_MODULE_LINKER_FLAGS="$$($(PKG_FLAGS) dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build $(PKG_BUILD) -j $(JOBS)
	@cd $(PKG_BUILD) && cpack -G DEB -B $(abspath $(BUILD)) >/dev/null
	@rm -rf $(BUILD)/_CPack_Packages
	@ls $(BUILD)/*.deb
