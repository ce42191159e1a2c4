# Everyday commands; the builds themselves are CMake presets (CMakePresets.json).
#
#   make             build everything into build/ (the program is build/vpdemo)
#   make run         start build/vpdemo in demo/docs/ (ARGS="..." are passed on)
#   make test        build and run the test suite; tests that passed only on a retry are listed
#   make asan        build and test with the address and undefined-behaviour sanitizers (build-asan/)
#   make valgrind    run the test programs under valgrind
#   make bench       build the benchmarks optimised (build-bench/) and run them on the
#                    release build's vpdemo (the release preset, build-release/); fails
#                    when a goal is missed
#   make fuzz        build the libFuzzer targets with clang (build-fuzz/), run each FUZZ_SECONDS
#   make soak        each fuzz target FUZZ_SECONDS, then the monkey with SOAK_EVENTS random events
#   make package     the Debian packages, built by debhelper from debian/ (build-package/*.deb)
#   make package-test  check them with lintian, unpack them and check what they hold
#                    (not part of make test)
#   make docs        the API reference from the headers' comments (Doxygen) into build-docs/html/
#   make pictures    draw the README's pictures anew into docs/pictures/
#   make web         build the web page with Emscripten into build-web/site/
#   make serve-web   serve build-web/site/ on http://127.0.0.1:8080/ (another: WEB_PORT=...)
#   make test-web    run the web page in headless Chromium and Firefox ESR, and the HTML export of a screen
#   make clean       remove the build folders
#
# Each target installs the Debian packages it needs (as root; anyone else is
# told the command). With CI=true, compiler warnings are errors.

SHELL := /bin/bash
.SHELLFLAGS := -eu -o pipefail -c
.DEFAULT_GOAL := all
MAKEFLAGS += --no-print-directory

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The end-to-end tests drive real terminals in tmux with deadlines on every
# wait; on a loaded machine one may miss its deadline, so a failed test gets
# two more tries before it counts as failed.
CTEST_RETRY := --repeat until-pass:3
FUZZ_SECONDS ?= 30
SOAK_EVENTS ?= 100000
SOAK_ASAN_EVENTS ?= 20000
ifndef SOAK_SEED
SOAK_SEED := $(shell date +%s)
endif
WERROR := $(if $(filter true 1 yes,$(CI)),ON,OFF)

# The Debian packages, by what needs them. Every build: the compiler and
# build tools, ncursesw and ALSA's library (the terminal machine, its screen
# and its sound) and libpng and giflib (the pictures of the screen, built
# when both are there). The tests: GoogleTest,
# tmux for the end-to-end tests, pkg-config for the install test, and for the
# tests of 8-bit locales the locale sources (locales, for localedef) and luit
# (x11-utils), which turns a tmux pane into a KOI8-R terminal. Then valgrind,
# Google Benchmark, clang with its run-time libraries for the fuzzers,
# Doxygen for the API reference, dpkg-dev and debhelper (and Doxygen) for the
# Debian packages and lintian and man-db (with pkg-config) for their check,
# each only for its own target.
BUILD_PACKAGES := g++ cmake make libncurses-dev libasound2-dev libpng-dev libgif-dev
TEST_PACKAGES := libgtest-dev tmux pkgconf locales x11-utils
VALGRIND_PACKAGES := valgrind
BENCH_PACKAGES := libbenchmark-dev
FUZZ_PACKAGES := clang libclang-rt-14-dev
DOCS_PACKAGES := doxygen
PACKAGE_PACKAGES := dpkg-dev debhelper doxygen
PACKAGE_TEST_PACKAGES := lintian man-db pkgconf
# The web page: Emscripten (with the node modules its em++ loads), brotli for
# its precompressed files, and for its tests Chromium and Firefox ESR,
# Python's websockets (the DevTools protocol and WebDriver BiDi) and the font
# the HTML export of a screen is drawn in.
WEB_PACKAGES := cmake make emscripten node-acorn brotli chromium firefox-esr python3 python3-websockets fonts-dejavu-core
WEB_PORT ?= 8080
# How long an install waits for another apt-get or dpkg to finish, in seconds.
APT_LOCK_TIMEOUT ?= 600

.PHONY: all deps deps-web build-tests run test asan valgrind bench fuzz soak web serve-web test-web \
        pictures docs package package-test clean help

# need PACKAGES: one dpkg-query call, so that a machine that has everything
# pays nothing more. As root the missing packages are installed, waiting for
# the package manager's locks when another install holds them (apt-get update
# has no such wait for the package lists: it is tried again while their lock
# is held); anyone else is told the command to run. Without dpkg nothing is
# checked.
define need
	@command -v dpkg-query >/dev/null || exit 0; \
	pkgs="$(sort $(1))"; \
	have=" $$({ dpkg-query -W -f='$${db:Status-Abbrev}$${Package}\n' $$pkgs 2>/dev/null || true; } | \
	          sed -n 's/^ii *//p' | tr '\n' ' ') "; \
	missing=""; \
	for p in $$pkgs; do [[ "$$have" == *" $$p "* ]] || missing="$$missing $$p"; done; \
	[ -z "$$missing" ] && exit 0; \
	if [ "$$(id -u)" -ne 0 ]; then \
	  echo "missing Debian packages:$$missing. Install them with:" >&2; \
	  echo "  sudo sh -c 'apt-get update && apt-get install -y$$missing'" >&2; \
	  exit 1; \
	fi; \
	echo "installing missing Debian packages:$$missing"; \
	export DEBIAN_FRONTEND=noninteractive LC_ALL=C; \
	waited=0; \
	until out=$$(apt-get -o DPkg::Lock::Timeout=$(APT_LOCK_TIMEOUT) update -q 2>&1); do \
	  if ! grep -q 'Could not get lock' <<<"$$out" || [ $$waited -ge $(APT_LOCK_TIMEOUT) ]; then \
	    echo "$$out" >&2; exit 1; \
	  fi; \
	  [ $$waited -gt 0 ] || echo "waiting for another apt-get to finish with the package lists"; \
	  sleep 5; waited=$$((waited + 5)); \
	done; \
	echo "$$out"; \
	apt-get -o DPkg::Lock::Timeout=$(APT_LOCK_TIMEOUT) install -y -q --no-install-recommends $$missing
endef

# Every package of every target but the web page, or with it.
deps:
	$(call need,$(BUILD_PACKAGES) $(TEST_PACKAGES) $(VALGRIND_PACKAGES) $(BENCH_PACKAGES) \
	  $(FUZZ_PACKAGES) $(PACKAGE_PACKAGES) $(PACKAGE_TEST_PACKAGES))
deps-web: deps
	$(call need,$(WEB_PACKAGES))

# The default build has the test programs when GoogleTest is installed (ON,
# also where there is no dpkg to ask) and leaves them out otherwise; make test
# installs it and builds them.
have_gtest = $(shell command -v dpkg-query >/dev/null 2>&1 || { echo ON; exit 0; }; \
  dpkg-query -W -f='$${db:Status-Abbrev}' libgtest-dev 2>/dev/null | grep -q '^ii' && echo ON || echo OFF)

# The build folder of each configure preset.
dir_debug := build
dir_asan := build-asan
dir_bench := build-bench
dir_release := build-release
dir_fuzz := build-fuzz
dir_web := build-web
dir_package := build-package
dir_docs := build-docs

# configure PRESET [SETTING...]: runs CMake's configure step, with the
# SETTINGs (cache lines such as VP_BUILD_TESTS:BOOL=ON), when the preset's
# build folder is new, was left unconfigured, has the other warning setting
# or lacks one of the SETTINGs (one the preset gained since the folder was
# configured, or one the target needs).
define configure
	@{ [ -f $(dir_$(1))/Makefile ] && \
	   grep -qx 'VP_WERROR:BOOL=$(WERROR)' $(dir_$(1))/CMakeCache.txt \
	   $(foreach s,$(2),&& grep -qx '$(s)' $(dir_$(1))/CMakeCache.txt); } 2>/dev/null || \
	  cmake --preset $(1) -DVP_WERROR=$(WERROR) $(addprefix -D,$(2))
endef

# ctest PRESET: the preset's tests, each failed one tried up to twice more
# (CTEST_RETRY). A test that passed only on a retry is listed after them,
# from ctest's log of every try; the exit status is ctest's.
define ctest
	@log=$(dir_$(1))/Testing/Temporary/LastTest.log; rm -f "$$log"; \
	echo "ctest --preset $(1) -j $(JOBS) $(CTEST_RETRY)"; \
	rc=0; ctest --preset $(1) -j $(JOBS) $(CTEST_RETRY) || rc=$$?; \
	retried=$$(awk '/^[0-9]+\/[0-9]+ Testing: / { t = substr($$0, index($$0, "Testing: ") + 9) } \
	                /^Test Failed\./ { failed[t]++ } \
	                /^Test Passed\./ && (t in failed) { printf "  %s (failed %d of %d tries)\n", t, failed[t], failed[t] + 1 }' \
	           "$$log" 2>/dev/null || true); \
	if [ -n "$$retried" ]; then \
	  echo; echo "These tests passed only on a retry (flaky, or the machine was busy):"; echo "$$retried"; \
	fi; \
	exit $$rc
endef

all:
	$(call need,$(BUILD_PACKAGES))
	@[ "$(have_gtest)" = ON ] || echo "GoogleTest (libgtest-dev) is not installed: the build leaves out" \
	  "the test programs (make test installs it)"
	$(call configure,debug,VP_BUILD_TESTS:BOOL=$(have_gtest))
	cmake --build --preset debug -j $(JOBS)

# The debug build with its test programs.
build-tests:
	$(call need,$(BUILD_PACKAGES) $(TEST_PACKAGES))
	$(call configure,debug,VP_BUILD_TESTS:BOOL=ON)
	cmake --build --preset debug -j $(JOBS)

test: build-tests
	$(call ctest,debug)

# The program draws on the terminal: without one there is nothing to show.
run:
	@if [ ! -t 0 ] || [ ! -t 1 ]; then \
	  echo "make run: vpdemo needs a terminal (standard input and output must be a tty)" >&2; \
	  exit 1; \
	fi
	@[ -f demo/app/main.cpp ] || { echo "make run: there is no vpdemo yet (demo/app/main.cpp)" >&2; exit 1; }
	$(call need,$(BUILD_PACKAGES))
	$(call configure,debug,VP_BUILD_TESTS:BOOL=$(have_gtest))
	cmake --build --preset debug -j $(JOBS) --target vpdemo
	@[ -d demo/docs ] || { echo "make run: demo/docs/ does not exist yet" >&2; exit 1; }
	cd demo/docs && exec ../../build/vpdemo $(ARGS)

asan:
	$(call need,$(BUILD_PACKAGES) $(TEST_PACKAGES))
	$(call configure,asan,VP_BUILD_TESTS:BOOL=ON)
	cmake --build --preset asan -j $(JOBS)
	$(call ctest,asan)

valgrind: build-tests
	$(call need,$(VALGRIND_PACKAGES))
	@progs=$$(find build/tests -maxdepth 1 -type f -name 'test_*' -executable 2>/dev/null | sort); \
	[ -n "$$progs" ] || { echo "make valgrind: no test programs in build/tests yet" >&2; exit 1; }; \
	for p in $$progs; do \
	  echo "valgrind $$p"; \
	  valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
	    "$$p" --gtest_brief=1; \
	done

# The benchmarks also measure the real program as it is shipped: the release
# build's vpdemo (build-release/) is built first.
bench:
	$(call need,$(BUILD_PACKAGES) $(BENCH_PACKAGES))
	@[ -f bench/CMakeLists.txt ] || { echo "make bench: bench/ has no benchmarks yet" >&2; exit 1; }
	$(call configure,release)
	[ ! -f demo/app/main.cpp ] || cmake --build --preset release -j $(JOBS) --target vpdemo
	$(call configure,bench,VP_BUILD_TERMINAL:BOOL=ON)
	cmake --build --preset bench -j $(JOBS)
	@progs=$$(find build-bench/bench -maxdepth 1 -type f -executable 2>/dev/null | sort); \
	[ -n "$$progs" ] || { echo "make bench: bench/ builds no benchmark program" >&2; exit 1; }; \
	for p in $$progs; do echo "== $$p"; "$$p"; done

# Every fuzz target for FUZZ_SECONDS, starting from its corpus in fuzz/corpus/
# (what it finds goes to build-fuzz/corpus/, a failing input to build-fuzz/).
fuzz:
	$(call need,$(BUILD_PACKAGES) $(FUZZ_PACKAGES))
	@[ -f fuzz/CMakeLists.txt ] || { echo "make fuzz: fuzz/ has no fuzz targets" >&2; exit 1; }
	$(call configure,fuzz)
	cmake --build --preset fuzz -j $(JOBS)
	@# Absolute paths: the targets work in folders of their own.
	@progs=$$(find build-fuzz/fuzz -maxdepth 1 -type f -name 'fuzz_*' -executable 2>/dev/null | sort); \
	[ -n "$$progs" ] || { echo "make fuzz: fuzz/ builds no fuzz target" >&2; exit 1; }; \
	for p in $$progs; do \
	  name=$${p##*/fuzz_}; out=$(CURDIR)/build-fuzz/corpus/$$name; mkdir -p $$out; \
	  echo "== $$p for $(FUZZ_SECONDS) s"; \
	  "$$p" $$out $(CURDIR)/fuzz/corpus/$$name -max_total_time=$(FUZZ_SECONDS) \
	    -artifact_prefix=$(CURDIR)/build-fuzz/ -print_final_stats=1; \
	done

# The long runs, each bounded: the fuzz targets as above, then the monkey with
# SOAK_EVENTS random events on the debug build and SOAK_ASAN_EVENTS on the
# sanitizer build, both with the seed SOAK_SEED (a new one each time unless given).
soak: build-tests fuzz
	@[ -x build/tests/test_robustness ] || { echo "make soak: there are no robustness tests" >&2; exit 1; }
	VP_MONKEY_EVENTS=$(SOAK_EVENTS) VP_MONKEY_SEED=$(SOAK_SEED) \
	  build/tests/test_robustness --gtest_filter='Monkey.*'
	$(call configure,asan,VP_BUILD_TESTS:BOOL=ON)
	cmake --build --preset asan -j $(JOBS) --target test_robustness
	ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	  UBSAN_OPTIONS=print_stacktrace=1 VP_MONKEY_EVENTS=$(SOAK_ASAN_EVENTS) VP_MONKEY_SEED=$(SOAK_SEED) \
	  build-asan/tests/test_robustness --gtest_filter='Monkey.*'

# The web page. Debian's em++ runs on the system's node, which finds the node
# modules that em++ needs (acorn and others) only through NODE_PATH: the folder
# where Debian's node-* packages install them. Emscripten's ports are not
# used (Debian's cache of them is frozen).
web_env = export NODE_PATH="$$(dirname "$$(dpkg -L node-acorn | grep -m1 '/nodejs/acorn$$')")";
web:
	$(call need,$(WEB_PACKAGES))
	@$(web_env) \
	{ [ -f $(dir_web)/Makefile ] && grep -qx 'VP_WERROR:BOOL=$(WERROR)' $(dir_web)/CMakeCache.txt; } 2>/dev/null || \
	  emcmake cmake -S . -B $(dir_web) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-fexceptions \
	    -DVP_BUILD_TESTS=OFF -DVP_BUILD_TERMINAL=OFF -DVP_WERROR=$(WERROR); \
	cmake --build $(dir_web) -j $(JOBS)

serve-web: web
	@echo "serving $(dir_web)/site/ on http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C ends)"
	/usr/bin/python3 web/serve.py $(dir_web)/site $(WEB_PORT)

# Debian's python3 (the one python3-websockets belongs to) drives Chromium
# (the DevTools protocol) and Firefox ESR (WebDriver BiDi); the page's screenshot is compared with the native PNG export of its screen,
# and the HTML export of a screen is looked at in it too.
test-web: web
	$(call need,$(BUILD_PACKAGES) $(TEST_PACKAGES))
	@# Configured every time: an older build folder may not know the targets yet.
	cmake --preset debug -DVP_WERROR=$(WERROR) -DVP_BUILD_TESTS=ON > /dev/null
	cmake --build --preset debug -j $(JOBS) --target vp_web_export vp_html_export
	/usr/bin/python3 tests/web/html/test_html.py $(dir_debug)/tests/vp_html_export
	/usr/bin/python3 tests/web/page/test_page.py $(dir_web)/site $(dir_debug)/tests/vp_web_export
	/usr/bin/python3 tests/web/page/test_site.py $(dir_web)/site
	/usr/bin/python3 tests/web/page/test_input.py $(dir_web)/site

# The README's pictures: scripted headless runs of the program, drawn in the
# PC's font and colours (PNG and an animated GIF of the start-up).
pictures: all
	@[ -x build/vpshots ] || { echo "make pictures: build/vpshots was not built (it needs libpng and giflib)" >&2; exit 1; }
	build/vpshots docs/pictures demo/docs

# The API reference: Doxygen reads the installed headers' comments
# (docs/Doxyfile, docs/doxygen-filter.sed); what it warns of is shown.
docs:
	$(call need,$(DOCS_PACKAGES))
	rm -rf $(dir_docs)
	mkdir -p $(dir_docs)
	doxygen docs/Doxyfile
	@if [ -s $(dir_docs)/warnings.txt ]; then cat $(dir_docs)/warnings.txt; fi
	@echo "the API reference is $(dir_docs)/html/index.html"

# The Debian packages, built as Debian builds its own (dpkg-buildpackage and
# debhelper, from debian/) in a copy of the source tree under build-package/,
# where the packages land: dpkg-buildpackage puts them beside the tree it
# builds. The maintainer they name is the project's address in debian/control
# and debian/changelog; PACKAGE_MAINTAINER="Name <address>" names another.
PACKAGE_MAINTAINER ?=
package:
	$(call need,$(BUILD_PACKAGES) $(PACKAGE_PACKAGES))
	rm -rf $(dir_package)
	mkdir -p $(dir_package)/vendaris
	tar -c --exclude-vcs --exclude='./build' --exclude='./build-*' --exclude='./obj-*' \
	  --exclude='./debian/.debhelper' --exclude='./debian/tmp' -f - . | tar -x -C $(dir_package)/vendaris
	@if [ -n '$(PACKAGE_MAINTAINER)' ]; then \
	  sed -i 's|^Maintainer: .*|Maintainer: $(PACKAGE_MAINTAINER)|' $(dir_package)/vendaris/debian/control; \
	  sed -i 's|^ -- .*>  | -- $(PACKAGE_MAINTAINER)  |' $(dir_package)/vendaris/debian/changelog; \
	fi
	cd $(dir_package)/vendaris && DEB_BUILD_OPTIONS="parallel=$(JOBS)" dpkg-buildpackage -b -us -uc
	@ls $(dir_package)/*.deb

# lintian on every package (any error or warning fails; the overrides are in
# debian/*.lintian-overrides, each with its reason), then the packages'
# contents, unpacked (tests/package/check.sh).
package-test: package
	$(call need,$(PACKAGE_TEST_PACKAGES))
	lintian --fail-on error,warning --display-info $(dir_package)/*.changes
	tests/package/check.sh

clean:
	rm -rf $(dir_debug) $(dir_asan) $(dir_bench) $(dir_release) $(dir_fuzz) $(dir_package) $(dir_web) \
	  $(dir_docs)

help:
	@sed -n '3,24s/^# \{0,1\}//p' $(firstword $(MAKEFILE_LIST))
