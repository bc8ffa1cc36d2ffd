# The two commands of the README: `make test` and `make run`. Each first installs what is missing.
JOBS ?= $(shell nproc)
TEST_BUILD := build/test
RUN_BUILD := build/release
# The user's drawings and the program's data files live here; a rebuild or `make clean` keeps it.
WORK_DIR ?= drawings

.PHONY: deps test run build bench clean

deps:
	@bash scripts/deps.sh

test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUORVANTIS_SANITIZE=ON -DQUORVANTIS_BENCH=OFF
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(RUN_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORVANTIS_TESTS=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS)

run: build
	mkdir -p $(WORK_DIR)
	cp $(RUN_BUILD)/quorvant.dat $(RUN_BUILD)/quorvant.hlp $(WORK_DIR)/
	cd $(WORK_DIR) && ../$(RUN_BUILD)/quorvantis

bench: build
	bash bench/run_all.sh $(RUN_BUILD)

# A long random session of a million input events on the sanitized replay tool, checked at every
# command (tests/soak_test.cpp). SOAK_EVENTS and SOAK_SEED pick another length or session.
SOAK_EVENTS ?= 1000000
SOAK_SEED ?= 1
.PHONY: soak
soak: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUORVANTIS_SANITIZE=ON -DQUORVANTIS_BENCH=OFF
	cmake --build $(TEST_BUILD) -j $(JOBS) --target quorvantis-replay soak_test
	QUORVANTIS_SOAK_EVENTS=$(SOAK_EVENTS) QUORVANTIS_SOAK_SEED=$(SOAK_SEED) \
	  $(TEST_BUILD)/tests/soak_test --gtest_filter=Soak.RandomSessionRunsCleanAndKeepsTheWorkScreen

clean:
	rm -rf build
