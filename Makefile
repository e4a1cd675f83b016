# Top-level entry points; each installs what it needs first.
BUILD_DIR ?= build
ASAN_DIR  ?= build-asan
GENERATOR := -G Ninja
# Line tables are all the debug information anyone reads here (sanitizer
# reports, profiles); full debug information doubles the compile time.
CONFIGURE  = cmake -S . $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
CTEST_ARGS ?= --output-on-failure -j $(shell nproc)

.PHONY: deps build build-run build-asan test run bench clean

deps:
	@tools/install-deps

# Each build prints its wall time, so a slow step shows in the CI log.
build: deps
	@$(CONFIGURE) -B $(BUILD_DIR) > $(BUILD_DIR).configure.log 2>&1 || (cat $(BUILD_DIR).configure.log; false)
	@start=$$(date +%s); cmake --build $(BUILD_DIR) && echo "build $(BUILD_DIR): $$(( $$(date +%s) - start )) s wall"

# The sanitizer build leaves the benchmarks out; it shares the compiler cache.
build-asan: deps
	@cmake -S . $(GENERATOR) -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DKVZ_SANITIZE=ON -DKVZ_BUILD_BENCH=OFF > $(ASAN_DIR).configure.log 2>&1 || (cat $(ASAN_DIR).configure.log; false)
	@start=$$(date +%s); cmake --build $(ASAN_DIR) && echo "build $(ASAN_DIR): $$(( $$(date +%s) - start )) s wall"

# Each test run prints its wall time too.
test: build build-asan
	@start=$$(date +%s); ctest --test-dir $(BUILD_DIR) $(CTEST_ARGS) && echo "tests $(BUILD_DIR): $$(( $$(date +%s) - start )) s wall"
	@start=$$(date +%s); ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_DIR) $(CTEST_ARGS) && echo "tests $(ASAN_DIR): $$(( $$(date +%s) - start )) s wall"

# What the main job runs and nothing more: the host, the module and the staged
# installation (the tests and benchmarks are left to `make test` and `make bench`).
build-run: deps
	@$(CONFIGURE) -B $(BUILD_DIR) > $(BUILD_DIR).configure.log 2>&1 || (cat $(BUILD_DIR).configure.log; false)
	@start=$$(date +%s); cmake --build $(BUILD_DIR) --target kvz27-host && echo "build $(BUILD_DIR) (host, module, installation): $$(( $$(date +%s) - start )) s wall"

# The main job: the scenario flies the aircraft from cold and dark on the
# runway to a climb through 10,000 ft, in fast mode, through the cockpit's own
# switches and levers; the trace, its plot and the gauges' pictures land in
# build/run/.
RUN_DIR = $(BUILD_DIR)/run
run: build-run
	@mkdir -p $(RUN_DIR)
	$(BUILD_DIR)/kvz27-host --install $(BUILD_DIR)/host/SimObjects/Airplanes/KVZ27 --scenario scenarios/cold-and-dark-to-climb.scenario \
	  --trace $(RUN_DIR)/trace.csv --png $(RUN_DIR)/pictures
	@echo "make run: trace $(RUN_DIR)/trace.csv, plot $(RUN_DIR)/trace.png, CDU screens $(RUN_DIR)/trace.cdu.txt, pictures in $(RUN_DIR)/pictures/"

# Every benchmark runs to its end; a row over its budget fails the target.
bench: build
	@tools/run-benchmarks $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(BUILD_DIR).configure.log $(ASAN_DIR).configure.log
