# The two commands of the README: `make test` and `make run`. Each first installs what is missing.
JOBS ?= $(shell nproc)
TEST_BUILD := build/test
RUN_BUILD := build/release
# The user's drawings and the program's data files live here; a rebuild or `make clean` keeps it.
WORK_DIR ?= drawings

.PHONY: deps test run build bench clean deb deb-check

deps:
	@bash scripts/deps.sh

TEST_CONFIG := -DCMAKE_BUILD_TYPE=Debug -DQUORVANTIS_SANITIZE=ON -DQUORVANTIS_BENCH=OFF -DQUORVANTIS_WERROR=ON

test: deps
	cmake -S . -B $(TEST_BUILD) $(TEST_CONFIG)
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) web-test
	$(MAKE) fuzz-short
	$(MAKE) warnings
	bash tests/memory_limits_test.sh $(WARNINGS_BUILD) .
	$(MAKE) deb-check DEB_BUILD=$(WARNINGS_BUILD) DEB_OPTIONS=

# Everything built as a release, where the optimiser finds warnings a debug build does not: a
# build of ours prints none, and this keeps it so.
WARNINGS_BUILD := build/warnings
.PHONY: warnings
warnings: deps
	cmake -S . -B $(WARNINGS_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORVANTIS_WERROR=ON
	cmake --build $(WARNINGS_BUILD) -j $(JOBS)

build: deps
	cmake -S . -B $(RUN_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORVANTIS_TESTS=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS)

run: build
	mkdir -p $(WORK_DIR)
	cp $(RUN_BUILD)/quorvant.dat $(RUN_BUILD)/quorvant.hlp $(WORK_DIR)/
	cd $(WORK_DIR) && ../$(RUN_BUILD)/quorvantis

# The Debian package quorvantis_VERSION_ARCH.deb in DEB_BUILD, installing under /usr, its
# dependencies read from the programs by dpkg-shlibdeps, and the 3D model library's package, which
# the companion loads only when it reads a model, named by the package's build. deb-check builds it
# and has lintian check it, failing on any error or warning, and checks that the model library's
# package is among its dependencies: `make test` does, on the release build it has just made.
# The package's programs are built with Debian's hardening flags (dpkg-buildflags), in a build
# folder of their own, so the release build `make build` and `make bench` use stays as it is.
DEB_BUILD ?= build/deb
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
DEB_OPTIONS ?= -DQUORVANTIS_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CXXFLAGS) $$($(DEB_FLAGS) CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)"
deb: deps
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr $(DEB_OPTIONS)
	cmake --build $(DEB_BUILD) -j $(JOBS)
	rm -f $(DEB_BUILD)/quorvantis_*.deb
	cd $(DEB_BUILD) && cpack -G DEB

deb-check: deb
	lintian --fail-on error,warning $(DEB_BUILD)/quorvantis_*.deb
	dpkg-deb -f $(DEB_BUILD)/quorvantis_*.deb Depends | grep -q 'libassimp' || \
	  { echo "FAIL: the package does not depend on the 3D model library"; exit 1; }

bench: build
	bash bench/run_all.sh $(RUN_BUILD)

# A long random session of a million input events on the sanitized replay tool, checked at every
# command (tests/soak_test.cpp). SOAK_EVENTS and SOAK_SEED pick another length or session.
SOAK_EVENTS ?= 1000000
SOAK_SEED ?= 1
.PHONY: soak
soak: deps
	cmake -S . -B $(TEST_BUILD) $(TEST_CONFIG)
	cmake --build $(TEST_BUILD) -j $(JOBS) --target quorvantis-replay soak_test
	QUORVANTIS_SOAK_EVENTS=$(SOAK_EVENTS) QUORVANTIS_SOAK_SEED=$(SOAK_SEED) \
	  $(TEST_BUILD)/tests/soak_test --gtest_filter=Soak.RandomSessionRunsCleanAndKeepsTheWorkScreen

# The fuzz targets (fuzz/README.md), built with clang in their own build folder, each run for
# FUZZ_SECONDS on its seed corpus and what earlier runs found; fuzz-short runs each for a few.
FUZZ_BUILD := build/fuzz
FUZZ_SECONDS ?= 60
.PHONY: fuzz fuzz-short
fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUORVANTIS_FUZZ=ON -DQUORVANTIS_TESTS=OFF -DQUORVANTIS_BENCH=OFF -DQUORVANTIS_WERROR=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	bash fuzz/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-short:
	$(MAKE) fuzz FUZZ_SECONDS=5

# The program in a web page (src/platform/web): build/web holds index.html, the program's .js and
# .wasm and the icon and help files, for any static web server. The font generators run in a
# host build; Emscripten's compiler finds the acorn parser in Debian's shared Node module folder.
WEB_HOST_BUILD := build/web-host
WEB_WASM_BUILD := build/web-wasm
WEB_DIR := build/web
WEB_PORT ?= 8080
# Worked out when a recipe uses it, after `deps` has installed node-acorn on a fresh machine.
NODE_MODULES = $(shell dpkg -L node-acorn 2>/dev/null | sed -n 's|/acorn/package.json$$||p' | head -1)
.PHONY: web web-serve web-test web-client bench-web
web: deps
	cmake -S . -B $(WEB_HOST_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORVANTIS_TESTS=OFF -DQUORVANTIS_BENCH=OFF
	cmake --build $(WEB_HOST_BUILD) -j $(JOBS) --target generated_sources program_data
	NODE_PATH=$(NODE_MODULES) emcmake cmake -S src/platform/web -B $(WEB_WASM_BUILD) \
	  -DCMAKE_BUILD_TYPE=Release -DQUORVANTIS_HOST_BUILD=$(abspath $(WEB_HOST_BUILD)) \
	  -DWEB_OUTPUT=$(abspath $(WEB_DIR))
	NODE_PATH=$(NODE_MODULES) cmake --build $(WEB_WASM_BUILD) -j $(JOBS)

# The page in Debian's chromium, headless, against the replay tool and the companion of the test build
# (tests/web/page_test.mjs). Its DevTools client comes from npm as package-lock.json pins it;
# no browser is downloaded.
web-test: web web-client
	cmake -S . -B $(TEST_BUILD) $(TEST_CONFIG)
	cmake --build $(TEST_BUILD) -j $(JOBS) --target quorvantis-replay quorvantis-render program_data
	node tests/web/page_test.mjs $(WEB_DIR) $(TEST_BUILD)/quorvantis-replay $(TEST_BUILD)/quorvantis-render
	node tests/web/page_storage_test.mjs $(WEB_DIR)
	node tests/web/page_layout_test.mjs $(WEB_DIR) $(TEST_BUILD)/quorvantis-replay

web-client:
	cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error

# The page's load time to its first frame and what it downloads (bench/web_page_load.mjs), and
# the time a print takes in its print panel (bench/web_print.mjs).
bench-web: web web-client
	node bench/web_page_load.mjs $(WEB_DIR) 5
	node bench/web_print.mjs $(WEB_DIR) 5

# A look at the page: http://127.0.0.1:$(WEB_PORT)/ on this machine only.
web-serve: web
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB_DIR) $(WEB_PORT)

clean:
	rm -rf build
