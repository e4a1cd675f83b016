# Top-level entry points; each installs what it needs first.
BUILD_DIR ?= build
ASAN_DIR  ?= build-asan
GENERATOR := -G Ninja
CONFIGURE  = cmake -S . $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
CTEST_ARGS ?= --output-on-failure -j $(shell nproc)

.PHONY: deps build build-asan test run bench clean

deps:
	@tools/install-deps

# Each build prints its wall time, so a slow step shows in the CI log.
build: deps
	@$(CONFIGURE) -B $(BUILD_DIR) > $(BUILD_DIR).configure.log 2>&1 || (cat $(BUILD_DIR).configure.log; false)
	@start=$$(date +%s); cmake --build $(BUILD_DIR) && echo "build $(BUILD_DIR): $$(( $$(date +%s) - start )) s wall"

# The sanitizer build leaves the benchmarks out; it shares the compiler cache.
build-asan: deps
	@cmake -S . $(GENERATOR) -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DKVZ_SANITIZE=ON -DKVZ_BUILD_BENCH=OFF > $(ASAN_DIR).configure.log 2>&1 || (cat $(ASAN_DIR).configure.log; false)
	@start=$$(date +%s); cmake --build $(ASAN_DIR) && echo "build $(ASAN_DIR): $$(( $$(date +%s) - start )) s wall"

test: build build-asan
	ctest --test-dir $(BUILD_DIR) $(CTEST_ARGS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_DIR) $(CTEST_ARGS)

# 25 s: long enough for the ground power unit to connect (after about 18.5 s).
RUN_TRACE_VARS = $(foreach v,LeftMainBus RightMainBus LeftEssentialBus RightEssentialBus LeftSecondaryBus \
  RightSecondaryBus acA.LeftACBus acA.RightACBus,--var "electricsData_->out.$(v).Voltage") \
  --var "electricsData_->out.advcau_bright" \
  $(foreach v,commendReposition position.latitude_rad position.longitude_rad position.altitude_m \
  position.heading_rad reportedAGL_m gearContactC gearContactL gearContactR flightInstrumentData.IAS_kt GS \
  environmentalData.OAT_C aircraftWeight_lbs pilot_acceleration_Z,--var "fdeData_->$(v)") \
  --var "PSEU_->outputs.WOW"

run: build
	$(BUILD_DIR)/kvz27-host --install $(BUILD_DIR)/install --time 25 --trace $(BUILD_DIR)/trace.csv $(RUN_TRACE_VARS)

bench: build
	@for b in $(BUILD_DIR)/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(BUILD_DIR).configure.log $(ASAN_DIR).configure.log
