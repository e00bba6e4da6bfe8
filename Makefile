# Conventional entry points around CMake. Both `run` and `test` install what is
# missing first, so each works on a fresh Debian 12 machine.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test test-native test-page test-e2e fuzz clean install deb windows test-windows \
        windows-installer

all: build

deps:
	@bash tools/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "Zemvo needs a graphical display and none is set (no DISPLAY or WAYLAND_DISPLAY)."; \
	  echo "On a machine without one, run it under a virtual X server:"; \
	  echo "    xvfb-run -a -s '-screen 0 1600x1000x24' make run"; \
	  exit 1; \
	fi
	@./$(BUILD)/zemvo

test: build
	@$(MAKE) --no-print-directory test-native test-page test-e2e

test-native:
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --repeat until-pass:2

test-page:
	@node --test tests/page/

# The browser tests and the real-program tests need a display; make one when there is none.
# A file that fails is run once more on its own (tools/run-e2e.sh).
test-e2e:
	@if [ -n "$$DISPLAY" ]; then \
	  ZEMVO_BUILD=$(abspath $(BUILD)) bash tools/run-e2e.sh; \
	else \
	  ZEMVO_BUILD=$(abspath $(BUILD)) xvfb-run -a -s '-screen 0 1600x1000x24' bash tools/run-e2e.sh; \
	fi

# `make install PREFIX=... DESTDIR=...`: the program, its desktop entry, icons and
# metainfo under PREFIX (default /usr/local), staged under DESTDIR when it is set.
# It builds only when nothing is built yet, so `sudo make install` after
# `make build` leaves no root-owned files in the build folder.
PREFIX ?= /usr/local
install:
	@[ -x $(BUILD)/zemvo ] || $(MAKE) --no-print-directory build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package (and its -dbgsym companion) in $(BUILD)/packages.
deb: build
	@cd $(BUILD) && cpack --config CPackConfig.cmake

# Every reader of outside text under libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer, in a clang build of its own; FUZZ_SECONDS per target.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 15
fuzz: deps
	@bash tools/fuzz-deps.sh
	@cmake -S native/fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++-16 >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@bash native/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The Windows program and its tests, cross-built with mingw-w64 into
# $(WIN_BUILD); `make test-windows` runs the tests under Wine, and compares a
# scan of the fake home network with the Linux build's (which it builds too).
WIN_BUILD ?= build-windows
# The page is built with the Linux side's tooling (tools/deps.sh).
windows: deps
	@bash tools/windows-deps.sh $(WIN_BUILD)
	@cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake) \
	  -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(WIN_BUILD) -j $(JOBS)

# zemvo-setup-VERSION.exe in $(WIN_BUILD): a per-user NSIS installer.
windows-installer: windows
	@cmake --build $(WIN_BUILD) --target zemvo-installer

test-windows: windows-installer configure
	@cmake --build $(BUILD) -j $(JOBS) --target zemvo-invoke zemvo-slow-echo
	@bash tools/test-windows.sh $(abspath $(WIN_BUILD)) $(abspath $(BUILD))

clean:
	rm -rf $(BUILD) $(WIN_BUILD)
