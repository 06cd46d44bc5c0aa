# Two commands for a fresh Debian 12 machine, run as root: `make run` and `make test`.
BUILD ?= build
SUDO := $(if $(filter 0,$(shell id -u)),,sudo)
DEPS := build-essential cmake ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev \
        clang libclang-rt-14-dev binutils libbenchmark-dev libshp-dev \
        python3 python3-dbf python3-dbfread python3-vobject strace \
        libphonenumber-dev libprotobuf-dev \
        libx11-dev libxfixes-dev xvfb xauth openbox xdotool x11-utils imagemagick fonts-liberation2

.PHONY: all deps configure build run test fuzz clean

all: build

deps:
	$(SUDO) apt-get update
	DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $(DEPS)

# Warnings are errors for `make test` and `make fuzz`, as in CI; `make run` and a plain cmake
# build leave them warnings, so a user's build never fails on a new compiler's warning.
WERROR ?= OFF
configure:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKARO_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD)

run: deps build
	tools/run.sh $(BUILD)/bin

test: WERROR = ON
test: deps build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j2

# libFuzzer builds with clang, address and undefined sanitizers: `make fuzz` then run a target.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DVELKARO_FUZZ=ON -DVELKARO_BENCH=OFF -DVELKARO_WERROR=ON
	cmake --build $(BUILD)-fuzz

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz
