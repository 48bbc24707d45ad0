# make           build the program into build/
# make run       install what is missing, build, and start the program
# make test      install what is missing, build, and run every test
# make install   build, and install into PREFIX (/usr/local), below DESTDIR if set
# make package   build, and make the Debian package $(BUILD)/projections_VERSION_ARCH.deb
# make web       the program as a web page, in build/web/ (its CMake tree: build-web/)
# make web-test  the web page, then its tests in headless Chromium (ctest -L web)
# make web-test-deps  the web page, and what its tests need: Chromium and
#                the npm packages that drive it
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run test install package deps clean web web-deps web-test web-test-deps

all: build

deps:
	@sh tools/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/projections

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	cd $(BUILD) && cpack -G DEB

# Debian's emscripten and terser (which makes the site's script small), and
# the page's terminal from the npm registry as the lockfile pins it (node's
# own npm; Debian's where there is no node yet): the page's own packages
# only, none of the tests'.
web-deps:
	@sh tools/install-deps.sh emscripten terser
	@command -v npm >/dev/null 2>&1 || sh tools/install-deps.sh nodejs npm

web/node_modules/.package-lock.json: web/package-lock.json
	cd web && npm ci --omit=dev --no-audit --no-fund

# The browser tests' packages (puppeteer-core), the lockfile's dev
# dependencies: the whole lockfile installed anew, once the page is built
# (npm ci empties node_modules first, which the page's build reads).
web/node_modules/.dev-dependencies: web/node_modules/.package-lock.json
	cd web && npm ci --no-audit --no-fund
	touch $@

build-web/CMakeCache.txt:
	cmake --preset web $(CMAKE_FLAGS)

web: web-deps web/node_modules/.package-lock.json build-web/CMakeCache.txt
	cmake --build --preset web -j $(JOBS)

web-test-deps: web
	@sh tools/install-deps.sh chromium
	@$(MAKE) --no-print-directory web/node_modules/.dev-dependencies

web-test: web-test-deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DPROJECTIONS_WEB_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS) --target projections picture_dump
	ctest --test-dir $(BUILD) -L web --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-web
