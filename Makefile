# Set-up, build, run and test on Debian 12. `make run` and `make test` install whatever is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# WERROR=ON turns compiler warnings into errors (CI builds so).
WERROR ?= OFF
# DEBUG_INFO=OFF builds without debug information: a third faster to build and link, for runs that keep no binary (CI).
DEBUG_INFO ?= ON
# `make install` installs below PREFIX, inside DESTDIR when one is given (a staging root).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run test build deps configure clean bench format-check install package sanitize sanitize-build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_WERROR=$(WERROR) \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $(if $(filter OFF,$(DEBUG_INFO)),-g0,-g) -DNDEBUG" >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/quillmarsh

test: build
	@scripts/run-tests.sh $(BUILD_DIR)

# The list of what it installed, where it wrote it, is kept as $(BUILD_DIR)/installed-files.txt, which undoes it
# (README).
install: build
	@DESTDIR="$(DESTDIR)" scripts/install.sh $(BUILD_DIR) "$(PREFIX)" $(BUILD_DIR)/installed-files.txt

# The Debian packages, in $(BUILD_DIR)/package: the program and its sound module (which needs Qt Multimedia).
package: build
	@scripts/package.sh $(BUILD_DIR) $(BUILD_DIR)/package >$(BUILD_DIR)/package.log 2>&1 || \
	  { cat $(BUILD_DIR)/package.log; exit 1; }
	@debs=$$(sed -n 's/^CPack: - package: \(.*\) generated\.$$/\1/p' $(BUILD_DIR)/package.log) && \
	  printf '%s\n' "The packages:" $$debs "Install them with: apt install $$(echo $$debs)"

format-check: deps
	@scripts/check-format.sh

# The tests that need no display, built with AddressSanitizer and UndefinedBehaviorSanitizer in $(BUILD_DIR)-sanitize.
sanitize: deps
	@JOBS=$(JOBS) scripts/run-sanitized-tests.sh $(BUILD_DIR)-sanitize

# Only the build of `make sanitize`, which CI runs beside the display tests.
sanitize-build: deps
	@JOBS=$(JOBS) scripts/run-sanitized-tests.sh --build-only $(BUILD_DIR)-sanitize

# The benchmark tools first: the build finds GIO's headers for the GNOME copy peer.
bench:
	@scripts/install-deps.sh --bench
	@$(MAKE) --no-print-directory build
	@bench/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
