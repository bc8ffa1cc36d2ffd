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

clean:
	rm -rf build
