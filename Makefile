# Two commands for a newcomer: `make run` and `make test`.
# Both install the Debian packages that are missing, then build in build/.

SHELL := /bin/bash
BUILD ?= build
SAN_BUILD ?= build-sanitize
WIN_BUILD ?= build-windows
PKG_BUILD ?= build-package
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 300
SMOKE_SECONDS ?= 30
FUZZERS := normalise evaluate numbers cli live_run
SAN_ENV := ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
           UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
           LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp:print_suppressions=0

# Each target installs the packages it needs that are missing.
# What the window needs to build and run: all that `make run` installs.
RUN_PACKAGES := cmake ninja-build g++ make pkg-config \
                qt6-base-dev qt6-qpa-plugins qt6-translations-l10n fonts-wqy-microhei libpng-dev
# The Chinese faces of the windows' list that Debian packages, each tested alone by the Qt and
# the Windows window's tests.
FACE_PACKAGES := fontconfig fonts-wqy-microhei fonts-wqy-zenhei fonts-noto-cjk fonts-droid-fallback \
                 fonts-arphic-uming fonts-arphic-ukai
# What the tests and benchmarks of build/ add (make build, unit-test, bench): GoogleTest, Google
# Benchmark, Node.js and bc to compare with, Python for the live pipe test, the virtual X server
# and its tools, the session bus, AT-SPI and pyatspi for the screen reader's test, and the faces.
TEST_PACKAGES := libgtest-dev libgmock-dev libbenchmark-dev nodejs bc python3 libc-l10n \
                 xvfb xauth xdotool xclip x11-utils libx11-dev \
                 dbus at-spi2-core python3-pyatspi $(FACE_PACKAGES)
# What the sanitizer build and the fuzz targets add: clang and its run-time libraries.
SANITIZE_PACKAGES := clang libclang-rt-14-dev
# What the Windows build, its zip and MSI and their tests under Wine need (the host compiler and
# zlib build the icon writer; the window's test runs on a virtual X server, in each face).
WINDOWS_PACKAGES := cmake ninja-build g++ make g++-mingw-w64-x86-64-posix wine64 googletest \
                    zip unzip wixl msitools zlib1g-dev xvfb xauth xdotool xclip $(FACE_PACKAGES)
# What the Debian package adds to the window's packages: its tools and its checks.
PACKAGE_PACKAGES := dpkg-dev lintian desktop-file-utils appstream man-db
# The format check: clang-format over the files git tracks.
FORMAT_PACKAGES := clang-format git
# What the web page needs to build: CMake and Ninja, emscripten, the header-only number libraries
# its core uses and GoogleTest's sources for the core's tests under Node.js (Node.js and npm come
# from Debian when the machine has none of its own).
WEB_PACKAGES := cmake ninja-build make emscripten libfmt-dev libfast-float-dev googletest
# What the page's tests add to the window's packages (with which they build the tavrel-cli the
# page is compared with): Chromium, and the CJK font it shows the page in.
WEB_TEST_PACKAGES := chromium fonts-wqy-microhei
# web-serve's static server.
WEB_SERVE_PACKAGES := python3
PACKAGES := $(RUN_PACKAGES) $(TEST_PACKAGES) $(SANITIZE_PACKAGES) $(WINDOWS_PACKAGES) \
            $(PACKAGE_PACKAGES) $(FORMAT_PACKAGES) $(WEB_PACKAGES) $(WEB_TEST_PACKAGES) \
            $(WEB_SERVE_PACKAGES)

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps run-deps test-deps san-deps windows-deps package-deps format-deps configure build \
        test unit-test san-configure san-build sanitize-test fuzz-smoke fuzz run bench clean \
        pkg-configure package package-check format-check

# Installs those of the packages $(1) that are missing.
define install_missing
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}\n' "$$p" 2>/dev/null | grep -q 'install ok installed' \
	    || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:$$missing"; \
	  $(SUDO) apt-get update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi
endef

# Installs Node.js and npm from Debian unless the machine has its own.
define install_node
	@command -v node >/dev/null && command -v npm >/dev/null || \
	  { $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y nodejs npm; }
endef

deps:
	$(call install_missing,$(PACKAGES))
	$(call install_node)

run-deps:
	$(call install_missing,$(RUN_PACKAGES))

test-deps:
	$(call install_missing,$(RUN_PACKAGES) $(TEST_PACKAGES))

san-deps:
	$(call install_missing,$(RUN_PACKAGES) $(TEST_PACKAGES) $(SANITIZE_PACKAGES))

windows-deps:
	$(call install_missing,$(WINDOWS_PACKAGES))

package-deps:
	$(call install_missing,$(RUN_PACKAGES) $(PACKAGE_PACKAGES))

format-deps:
	$(call install_missing,$(FORMAT_PACKAGES))

# Every build that make test makes turns warnings into errors; a tree configured without is
# configured again. $(call werror_configured,DIR) is true for a tree configured with them.
WERROR := -DTAVREL_WERROR=ON
werror_configured = [ -f $(1)/build.ninja ] && grep -qx 'TAVREL_WERROR:BOOL=ON' $(1)/CMakeCache.txt

# The tree with its tests and benchmarks; one that `make run` configured without them is
# configured again.
configure: test-deps
	@$(call werror_configured,$(BUILD)) && \
	  grep -qx 'TAVREL_WITH_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_WITH_TESTS=ON \
	    -DTAVREL_WITH_BENCH=ON $(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Every test, then the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then each fuzz target for $(SMOKE_SECONDS) seconds on its corpus, then the Windows build's tests
# under Wine, then the web page's (the core under Node.js, the page against tavrel-cli, the page in
# headless Chromium), then the Debian package's checks; first, that the C++ sources are formatted.
test: format-check unit-test sanitize-test fuzz-smoke windows-test web-test package-check

unit-test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

san-configure: san-deps
	@$(call werror_configured,$(SAN_BUILD)) || \
	  CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTAVREL_SANITIZE=address,undefined -DTAVREL_WITH_FUZZ=ON -DTAVREL_WITH_BENCH=OFF $(WERROR)

san-build: san-configure
	cmake --build $(SAN_BUILD) -j $(JOBS)

sanitize-test: san-build
	$(SAN_ENV) ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# Runs every fuzz target for $(1) seconds on a scratch copy of its corpus.
define run_fuzzers
	@set -e; for f in $(FUZZERS); do \
	  mkdir -p fuzz-out/$$f; \
	  echo "== fuzz-$$f for $(1) s"; \
	  $(SAN_ENV) $(SAN_BUILD)/fuzz/fuzz-$$f -max_total_time=$(1) -max_len=4096 -timeout=10 \
	    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix=fuzz-out/$$f- \
	    fuzz-out/$$f fuzz/corpus/$$f > fuzz-out/$$f.log 2>&1 \
	    || { tail -n 60 fuzz-out/$$f.log; echo "fuzz-$$f failed"; exit 1; }; \
	  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' fuzz-out/$$f.log || true; \
	done
endef

fuzz-smoke: san-build
	$(call run_fuzzers,$(SMOKE_SECONDS))

fuzz: san-build
	$(call run_fuzzers,$(FUZZ_SECONDS))

# The Windows programs, cross-built with mingw-w64 in $(WIN_BUILD)/, packed into
# dist/tavrel-<version>-windows-x86_64.zip and the per-user installer .msi beside it; their tests
# run under Wine in prefixes of their own inside $(WIN_BUILD)/, each with one wineserver for the
# whole run, without a display (the window's test starts a virtual one); the MSI is installed,
# upgraded and removed with msiexec. tavrel-cli.exe is compared with the Linux tavrel-cli, which
# windows-test builds first.
.PHONY: windows-configure windows windows-test windows-soak
LINUX_CLI := $(abspath $(BUILD))/app/cli/tavrel-cli
windows-configure: windows-deps
	@$(call werror_configured,$(WIN_BUILD)) && \
	  grep -qxF 'TAVREL_LINUX_CLI:FILEPATH=$(LINUX_CLI)' $(WIN_BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DTAVREL_LINUX_CLI=$(LINUX_CLI) $(WERROR)

windows: windows-configure
	cmake --build $(WIN_BUILD) -j $(JOBS)

# A program start that Wine failed is tried again by scripts/wine-run; each such start, and
# what Wine said about a program that failed, is listed after the run.
WINE_NOTICES := $(abspath $(WIN_BUILD))/wine-notices.log
windows-test: build windows
	@rm -f $(WINE_NOTICES)
	@status=0; TAVREL_WINE_NOTICES=$(WINE_NOTICES) env -u DISPLAY -u WAYLAND_DISPLAY \
	  ctest --test-dir $(WIN_BUILD) --output-on-failure -j $(JOBS) || status=$$?; \
	if [ -s $(WINE_NOTICES) ]; then echo "Wine during the run:"; cat $(WINE_NOTICES); fi; \
	exit $$status

# The Windows suite SOAK_RUNS times in a row on fresh Wine prefixes, beside two busy loops and
# another prefix's Wine work: the pass count and every start that had to be tried again.
SOAK_RUNS ?= 30
windows-soak: build windows
	scripts/windows-soak $(SOAK_RUNS) $(WIN_BUILD)

# The Qt window killed with SIGKILL at random moments while xdotool types, KEEP_SOAK_RUNS times on
# a virtual X server: the pass count and the longest time the restored text was behind.
.PHONY: keep-soak
KEEP_SOAK_RUNS ?= 50
keep-soak: configure
	cmake --build $(BUILD) -j $(JOBS) --target tavrel_startup_driver tavrel_form_places
	scripts/keep-soak $(KEEP_SOAK_RUNS) $(BUILD)

# The Windows window's keystroke benchmark, under Wine on a virtual X server in the window
# tests' own prefix; it prints figures and is not part of test.
.PHONY: windows-bench
WIN_WINDOW_PREFIX := $(WIN_BUILD)/window-test/wine-prefix
windows-bench: windows-configure
	cmake --build $(WIN_BUILD) -j $(JOBS) --target tavrel-bench-win32-window
	@scripts/wine-prefix $(WIN_WINDOW_PREFIX) $(WIN_BUILD)/faces.txt
	@status=0; TAVREL_WINE_TIMEOUT=1200 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
	  scripts/wine-run $(WIN_WINDOW_PREFIX) $(WIN_BUILD)/bench/win32/tavrel-bench-win32-window.exe \
	  || status=$$?; scripts/wine-prefix --stop $(WIN_WINDOW_PREFIX); exit $$status

# The Debian package is built in its own tree with Debian's build flags (hardening, fortified
# libc calls), into dist/; package-check runs lintian, desktop-file-validate and appstreamcli on it.
PKG_FLAGS := DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g
pkg-configure: package-deps
	@$(call werror_configured,$(PKG_BUILD)) || \
	  CXXFLAGS="$$($(PKG_FLAGS) dpkg-buildflags --get CPPFLAGS) $$($(PKG_FLAGS) dpkg-buildflags --get CXXFLAGS)" \
	  LDFLAGS="$$($(PKG_FLAGS) dpkg-buildflags --get LDFLAGS)" \
	  cmake -S . -B $(PKG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_WITH_BENCH=OFF \
	    -DTAVREL_WITH_TESTS=OFF $(WERROR)

package: pkg-configure
	cmake --build $(PKG_BUILD) -j $(JOBS) --target deb

package-check: pkg-configure
	cmake --build $(PKG_BUILD) -j $(JOBS) --target deb_check

# Start-up of the Qt window to a mapped window on a virtual X server, in an English and a Chinese
# locale (the toolkit's translation loaded); prints figures and is not part of test.
.PHONY: window-startup-bench
STARTUP_RUNS ?= 30
window-startup-bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target tavrel tavrel_startup_time
	@runtime=$$(mktemp -d); trap 'rm -rf "$$runtime"' EXIT; \
	for locale in C.UTF-8 zh_CN.UTF-8; do \
	  echo "== LANG=$$locale"; \
	  env -u LC_ALL -u LC_MESSAGES LANG=$$locale XDG_RUNTIME_DIR=$$runtime XDG_STATE_HOME=$$runtime \
	    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
	    $(BUILD)/tests/app/qt/tavrel_startup_time $(STARTUP_RUNS) $(BUILD)/app/qt/tavrel | tail -n 1; \
	done

# Only the window: without the tests and benchmarks, which need what make test installs.
run: run-deps
	@[ -f $(BUILD)/build.ninja ] || \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_WITH_TESTS=OFF \
	    -DTAVREL_WITH_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS) --target tavrel
	@scripts/run-window $(BUILD)

# The C++ sources that git tracks, as clang-format with the root .clang-format writes them (the
# GBK table, a generated .inc, is left as written).
format-check: format-deps
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

bench: build
	@for b in $(BUILD)/bench/tavrel-bench-*; do echo "== $$b"; "$$b"; done

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(WIN_BUILD) $(PKG_BUILD) $(WEB_BUILD) fuzz-out dist

# The web page, built with emscripten in $(WEB_BUILD)/ (the page's npm packages and everything
# else it builds from stay there too): dist/tavrel.html (one file that works opened from disk) and
# dist/web/ (to serve: a manifest and a service worker that keeps it for offline use). web
# installs only WEB_PACKAGES. web-test runs the core's suite under Node.js, the page's core against
# the Linux tavrel-cli on a generated corpus, and the page in headless Chromium; it adds the
# window's packages and WEB_TEST_PACKAGES and builds tavrel-cli alone in $(BUILD)/ when that tree
# does not exist yet (configured as make run does, without tests).
.PHONY: web-deps web-test-deps web-cli web-configure web web-test web-serve web-bench
WEB_BUILD ?= build-web
WEB_PORT ?= 8080
web-deps:
	$(call install_missing,$(WEB_PACKAGES))
	$(call install_node)

web-test-deps: web-deps
	$(call install_missing,$(RUN_PACKAGES) $(WEB_TEST_PACKAGES))

web-cli: web-test-deps
	@[ -f $(BUILD)/build.ninja ] || \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_WITH_TESTS=OFF \
	    -DTAVREL_WITH_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS) --target tavrel-cli

web-configure: web-deps
	@$(call werror_configured,$(WEB_BUILD)) && \
	  grep -qxF 'TAVREL_LINUX_CLI:FILEPATH=$(LINUX_CLI)' $(WEB_BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DTAVREL_LINUX_CLI=$(LINUX_CLI) $(WERROR)

web: web-configure
	cmake --build $(WEB_BUILD) -j $(JOBS)

web-test: web-cli web
	ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS)

web-serve: web
	$(call install_missing,$(WEB_SERVE_PACKAGES))
	@echo "Serving dist/web/ at http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C ends)"
	python3 -m http.server --bind 127.0.0.1 --directory dist/web $(WEB_PORT)

web-bench: build web
	cmake --build $(BUILD) -j $(JOBS) --target tavrel-bench-core
	node bench/web_page.mjs $(CURDIR)/dist $(CURDIR)/$(WEB_BUILD)/app/web/package.json \
	  $(CURDIR)/$(WEB_BUILD)/bench/tavrel-bench-core.js $(CURDIR)/$(BUILD)/bench/tavrel-bench-core
