// The maker page's workers (window.makerJobs): a worker of the module and the worker's script,
// and the jobs the page posts to it, each answered with its result or its fault.
'use strict';

(() => {
  // A worker of the script at url, given init first, and a function that gives it a job and
  // answers its result; onStart is called when the worker begins the job.
  function startWorker(url, init) {
    const worker = new Worker(url);
    const waiting = new Map();
    let next = 1;
    worker.onmessage = (event) => {
      const { id, started, result, error } = event.data;
      const job = waiting.get(id);
      if (job === undefined) return;
      if (started) {
        job.onStart?.();
        return;
      }
      waiting.delete(id);
      if (error !== undefined) job.reject(new Error(error));
      else job.resolve(result);
    };
    worker.onerror = (event) => {
      for (const job of waiting.values()) job.reject(new Error(event.message || 'the worker failed'));
      waiting.clear();
    };
    worker.postMessage(init);
    return (job, onStart) => new Promise((resolve, reject) => {
      const id = next++;
      waiting.set(id, { resolve, reject, onStart });
      worker.postMessage({ ...job, id });
    });
  }

  window.makerJobs = Object.freeze({ startWorker });
})();
