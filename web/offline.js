// Registers the service worker (service-worker.js, written by the build), which keeps this
// build's files for playing offline. Where there is none (a file: page, a non-secure
// origin, a browser that refuses it) the page plays as it is.
//
// A new build's worker waits until this page has all of its own files, so that no page
// ever runs on the files of two builds, then takes over; a page still on its title screen
// then reloads into the new build, while one that is being played goes on as it is.
export function keepOffline(onTitle) {
  const workers = navigator.serviceWorker;
  if (!workers || location.protocol === 'file:') return;
  // The first worker takes a page that came from the network; only a later one replaces
  // the build the page came from.
  let controlled = workers.controller !== null;
  workers.addEventListener('controllerchange', () => {
    if (controlled && onTitle()) location.reload();
    controlled = true;
  });
  const takeOver = (worker) => {
    if (!worker) return;
    const ask = () => worker.state === 'installed' && worker.postMessage('take over');
    worker.addEventListener('statechange', ask);
    ask();
  };
  workers
    .register('service-worker.js')
    .then((registration) => {
      takeOver(registration.waiting);
      registration.addEventListener('updatefound', () => takeOver(registration.installing));
    })
    .catch(() => {});
}
