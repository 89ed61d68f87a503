# Set-up, build, run and test on Debian 12. `make run` and `make test` install whatever is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# WERROR=ON turns compiler warnings into errors (CI builds so).
WERROR ?= OFF
# `make install` installs below PREFIX, inside DESTDIR when one is given (a staging root).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run test build deps configure clean bench format-check install package

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/quillmarsh

test: build
	@scripts/run-tests.sh $(BUILD_DIR)

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

# The Debian package, in $(BUILD_DIR)/package.
package: build
	@cd $(BUILD_DIR) && cpack -G DEB -B package

format-check: deps
	@scripts/check-format.sh

# The benchmark tools first: the build finds GIO's headers for the GNOME copy peer.
bench:
	@scripts/install-deps.sh --bench
	@$(MAKE) --no-print-directory build
	@bench/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
