# Front door: `make test` sets up the dependencies, configures, builds and runs every test.
PRESET ?= dev
JOBS ?= $(shell nproc)
WERROR := $(if $(TAVRO_WERROR),ON,OFF)
BUILD := build/$(PRESET)

.PHONY: all setup configure build test bench run clean

all: build

setup:
	@tools/setup

configure: setup
	@cmake --preset $(PRESET) -DTAVRO_WERROR=$(WERROR) -DTAVRO_BUILD_BENCH=$(if $(filter bench,$(MAKECMDGOALS)),ON,OFF)

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS) --timeout 600

bench: build
	@tools/run-bench $(BUILD)

# Builds the program and starts it on this desktop (Chromium refuses its sandbox to root).
run: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target tavro
	@$(if $(filter 0,$(shell id -u)),QTWEBENGINE_DISABLE_SANDBOX=1 )$(BUILD)/app/tavro

clean:
	rm -rf build
